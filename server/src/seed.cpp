#include "seed.h"

#include <sodium.h>

#include <cstdio>
#include <ctime>
#include <nlohmann/json.hpp>
#include <string>

namespace zs {

namespace {

using Json = nlohmann::ordered_json;

// The demo user is in Iran: calendar dates are Tehran dates (UTC+03:30, no daylight saving).
constexpr int64_t kTehranOffsetMs = (3 * 60 + 30) * 60 * 1000;
constexpr int64_t kDayMs = 24LL * 60 * 60 * 1000;

std::string newUuid() {
    unsigned char b[16];
    randombytes_buf(b, sizeof b);
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
    char out[37];
    std::snprintf(out, sizeof out,
                  "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0],
                  b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13],
                  b[14], b[15]);
    return out;
}

class Seeder {
public:
    Seeder(Storage& store, int64_t userId, int64_t nowMs)
        : store_(store), userId_(userId), nowMs_(nowMs), seq_(store.syncSeq(userId)) {}

    // Local calendar date `days` from today, at midnight, without zone.
    std::string date(int days) const {
        const int64_t localMs = nowMs_ + kTehranOffsetMs + days * kDayMs;
        const std::time_t secs = static_cast<std::time_t>(localMs / 1000);
        std::tm tm{};
        gmtime_r(&secs, &tm);
        char buf[32];
        std::strftime(buf, sizeof buf, "%Y-%m-%dT00:00:00.000", &tm);
        return buf;
    }
    // Instant `days` from today at the given Tehran hour and minute, in UTC with "Z".
    std::string instant(int days, int hour, int minute = 0) const {
        const int64_t localMidnight = (nowMs_ + kTehranOffsetMs) / kDayMs * kDayMs + days * kDayMs;
        const int64_t ms = localMidnight + (hour * 60LL + minute) * 60 * 1000 - kTehranOffsetMs;
        const std::time_t secs = static_cast<std::time_t>(ms / 1000);
        std::tm tm{};
        gmtime_r(&secs, &tm);
        char buf[40];
        std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S.000Z", &tm);
        return buf;
    }

    std::string put(const char* collection, Json map) {
        const std::string uuid = map["uuid"];
        store_.putRecord(userId_, SyncRecord{collection, uuid, map.dump(), nowMs_, false, ++seq_});
        ++count_;
        return uuid;
    }
    int finish() {
        store_.setSyncSeq(userId_, seq_);
        return count_;
    }

private:
    Storage& store_;
    int64_t userId_;
    int64_t nowMs_;
    int64_t seq_;
    int count_ = 0;
};

Json opt(const std::string& v) {
    return v.empty() ? Json(nullptr) : Json(v);
}

}  // namespace

int seedDemoData(Storage& store, int64_t userId, int64_t nowMs) {
    Seeder s(store, userId, nowMs);

    // Clients
    auto client = [&](const char* name, const char* company, const char* phone, const char* email,
                      const char* notes) {
        return s.put("clients", Json{{"uuid", newUuid()},
                                     {"name", name},
                                     {"company", company},
                                     {"phone", phone},
                                     {"email", email},
                                     {"notes", notes}});
    };
    const auto cCafe =
        client("علی محمدی", "کافه بهار", "09121234567", "ali.mohammadi@example.com",
               "ترجیح می‌دهد هماهنگی‌ها در تلگرام باشد.");
    const auto cStudio = client("نگار احمدی", "استودیو معماری نقش", "09351112233",
                                "negar@naghsh-studio.example.com", "");
    const auto cBooks =
        client("رضا کریمی", "فروشگاه آنلاین کتاب‌یار", "09129876543",
               "reza@ketabyar.example.com",
               "پرداخت‌ها معمولاً آخر ماه انجام می‌شود.");
    const auto cClinic = client("مریم حسینی", "کلینیک دندان‌پزشکی لبخند",
                                "02188776655", "info@labkhand.example.com", "");
    const auto cData =
        client("حمید صادقی", "داده‌پرداز", "09123334455", "hamid@dadeh.example.com",
               "معرفی‌شده از طرف نگار احمدی");

    // Projects: all three budget types and several statuses.
    auto project = [&](const char* title, const std::string& clientUuid, const char* description,
                       const char* status, const char* budgetType, int64_t amount, int64_t rate,
                       int64_t fee, int startDays, int dueDays, const char* scope, int revisions,
                       int64_t revisionFee, int prepay) {
        return s.put("projects",
                     Json{{"uuid", newUuid()},
                          {"title", title},
                          {"client_uuid", opt(clientUuid)},
                          {"description", description},
                          {"status", status},
                          {"budget_type", budgetType},
                          {"budget_amount", amount},
                          {"hourly_rate", rate},
                          {"monthly_fee", fee},
                          {"start_date", s.date(startDays)},
                          {"due_date", dueDays == 0 ? Json(nullptr) : Json(s.date(dueDays))},
                          {"scope", scope},
                          {"revisions_included", revisions},
                          {"extra_revision_fee", revisionFee},
                          {"prepayment_percent", prepay}});
    };
    const auto pBrand = project(
        "طراحی هویت بصری کافه بهار", cCafe,
        "لوگو، رنگ‌بندی، منو و طراحی بسته‌بندی لیوان‌ها",
        "active", "fixed", 45000000, 0, 0, -62, 18,
        "لوگو در سه پیشنهاد، راهنمای برند، طراحی منو و لیوان", 3, 1500000, 30);
    const auto pShop = project("پشتیبانی و توسعه سایت کتاب‌یار", cBooks,
                               "رفع اشکال، افزودن درگاه پرداخت و بهبود سرعت", "active", "hourly", 0,
                               450000, 0, -95, 0, "", 0, 0, 0);
    const auto pSocial =
        project("مدیریت شبکه‌های اجتماعی کلینیک لبخند", cClinic,
                "تولید محتوا و طراحی پست‌های هفتگی", "active",
                "retainer", 0, 0, 12000000, -120, 0, "۱۲ پست و ۴ استوری در ماه", 2, 800000, 0);
    const auto pSite =
        project("وب‌سایت استودیو نقش", cStudio,
                "طراحی و پیاده‌سازی وب‌سایت نمونه‌کارها",
                "done", "fixed", 80000000, 0, 0, -150, -40,
                "صفحه اصلی، نمونه‌کارها، درباره ما، تماس", 2,
                2500000, 40);
    const auto pDash =
        project("داشبورد گزارش‌گیری داده‌پرداز", cData,
                "پیشنهاد طراحی داشبورد فروش", "lead", "hourly", 0, 600000, 0, 5, 60, "", 0, 0, 0);
    s.put("projects", Json{{"uuid", newUuid()},
                           {"title", "بازطراحی اپ موبایل کافه بهار"},
                           {"client_uuid", cCafe},
                           {"description", "منتظر تأیید بودجه از طرف مشتری"},
                           {"status", "paused"},
                           {"budget_type", "fixed"},
                           {"budget_amount", 30000000},
                           {"hourly_rate", 0},
                           {"monthly_fee", 0},
                           {"start_date", s.date(-20)},
                           {"due_date", nullptr},
                           {"scope", ""},
                           {"revisions_included", 1},
                           {"extra_revision_fee", 1000000},
                           {"prepayment_percent", 20}});

    // Milestones
    auto milestone = [&](const std::string& projectUuid, const char* title, int64_t amount,
                         int dueDays, const char* status, int sort) {
        s.put("milestones", Json{{"uuid", newUuid()},
                                 {"project_uuid", projectUuid},
                                 {"title", title},
                                 {"amount", amount},
                                 {"due_date", s.date(dueDays)},
                                 {"status", status},
                                 {"sort", sort}});
    };
    milestone(pBrand, "پیش‌پرداخت و طرح اولیه لوگو", 13500000, -45, "paid",
              0);
    milestone(pBrand, "راهنمای برند", 15000000, -5, "delivered", 1);
    milestone(pBrand, "منو و بسته‌بندی", 16500000, 18, "inProgress", 2);
    milestone(pSite, "طراحی رابط کاربری", 32000000, -110, "paid", 0);
    milestone(pSite, "پیاده‌سازی", 36000000, -60, "paid", 1);
    milestone(pSite, "انتشار و آموزش", 12000000, -40, "approved", 2);
    milestone(pDash, "جلسه نیازسنجی", 0, 10, "pending", 0);

    // Scope changes
    auto scope = [&](const std::string& projectUuid, const char* title, const char* description,
                     int64_t cost, int days, const char* status, int createdDays) {
        s.put("scope_changes", Json{{"uuid", newUuid()},
                                    {"project_uuid", projectUuid},
                                    {"title", title},
                                    {"description", description},
                                    {"extra_cost", cost},
                                    {"extra_days", days},
                                    {"status", status},
                                    {"created_at", s.instant(createdDays, 11, 20)}});
    };
    scope(pBrand, "طراحی تابلوی سردر", "تابلوی نئون ورودی کافه", 6000000, 5, "approved", -30);
    scope(pBrand, "طراحی کارت عضویت", "", 2500000, 2, "proposed", -3);
    scope(pSite, "بخش وبلاگ", "وبلاگ با امکان دسته‌بندی", 9000000, 10,
          "rejected", -90);

    // Tasks in every status, with checklists
    auto task = [&](const char* title, const char* note, const std::string& projectUuid,
                    const char* status, const char* priority, int dueDays, int estimate,
                    Json checklist, int createdDays, const char* repeat) {
        const bool done = std::string(status) == "done";
        return s.put(
            "tasks",
            Json{{"uuid", newUuid()},
                 {"title", title},
                 {"note", note},
                 {"project_uuid", opt(projectUuid)},
                 {"status", status},
                 {"priority", priority},
                 {"due_at", dueDays == 999 ? Json(nullptr) : Json(s.date(dueDays))},
                 {"estimate_minutes", estimate},
                 {"checklist", checklist},
                 {"attachments", Json::array()},
                 {"created_at", s.instant(createdDays, 9, 15)},
                 {"done_at", done ? Json(s.instant(createdDays + 3, 17, 40)) : Json(nullptr)},
                 {"repeat", repeat}});
    };
    auto items = [](std::initializer_list<std::pair<const char*, bool>> list) {
        Json out = Json::array();
        for (const auto& [t, d] : list) out.push_back(Json{{"t", t}, {"d", d}});
        return out;
    };
    const auto tLogo =
        task("نهایی‌کردن لوگو", "بازخورد جلسه دوم اعمال شود", pBrand, "done", "high",
             -40, 240, items({{"نسخه رنگی", true}, {"نسخه تک‌رنگ", true}}), -50, "none");
    const auto tGuide =
        task("راهنمای برند", "فونت‌ها، رنگ‌ها و حاشیه امن لوگو",
             pBrand, "doing", "high", 3, 480,
             items({{"رنگ‌بندی", true}, {"تایپوگرافی", true}, {"نمونه کاربرد", false}}),
             -20, "none");
    task("طراحی منو", "", pBrand, "todo", "medium", 12, 360,
         items({{"دریافت قیمت‌ها", false}, {"عکاسی از غذاها", false}}), -10, "none");
    task("طراحی لیوان", "منتظر ابعاد از چاپخانه", pBrand, "blocked", "medium", 15, 120,
         Json::array(), -8, "none");
    const auto tGateway =
        task("اتصال درگاه پرداخت", "درگاه زرین‌پال", pShop, "doing", "urgent", 1, 300,
             items({{"کلید آزمایشی", true}, {"آزمون بازگشت وجه", false}}), -12, "none");
    task("بهبود سرعت صفحه محصول", "", pShop, "todo", "low", -2, 180, Json::array(), -25, "none");
    task("رفع خطای سبد خرید", "در موبایل دکمه پرداخت دیده نمی‌شود",
         pShop, "done", "urgent", -30, 90, Json::array(), -33, "none");
    task("تقویم محتوای هفتگی", "", pSocial, "todo", "medium", 2, 60,
         items({{"۳ پست", false}, {"۲ استوری", false}}), -5, "weekly");
    task("گزارش ماهانه اینستاگرام", "", pSocial, "done", "low", -25, 90, Json::array(), -28,
         "monthly");
    task("پیش‌نویس پیشنهاد قیمت", "", pDash, "todo", "high", 6, 120,
         Json::array(), -1, "none");
    task("تمدید دامنه و هاست", "", "", "todo", "medium", 9, 20, Json::array(), -4, "none");
    task("به‌روزرسانی رزومه", "", "", "blocked", "low", 999, 60,
         items({{"نمونه‌کارهای جدید", false}}), -14, "none");

    // About three months of time entries
    auto entry = [&](const std::string& projectUuid, const std::string& taskUuid, int days,
                     int hour, int minutes, const char* note, bool billable) {
        s.put("time_entries", Json{{"uuid", newUuid()},
                                   {"project_uuid", projectUuid},
                                   {"task_uuid", opt(taskUuid)},
                                   {"started_at", s.instant(days, hour)},
                                   {"duration_seconds", minutes * 60},
                                   {"note", note},
                                   {"billable", billable}});
    };
    for (int d = -88; d <= -1; d += 3) {
        entry(pShop, d > -20 ? tGateway : "", d, 10, 60 + (-d % 4) * 30, "پشتیبانی سایت", true);
        if (d % 2 == 0) entry(pSocial, "", d, 15, 45 + (-d % 3) * 15, "تولید محتوا", true);
        if (d > -60 && d % 9 == 0)
            entry(pBrand, d > -40 ? tGuide : tLogo, d, 18, 120, "طراحی", true);
    }
    entry(pSite, "", -45, 9, 150, "جلسه تحویل", false);

    // Invoices in every status, with payments and one surplus transfer
    auto invoice = [&](const char* number, const std::string& clientUuid, const char* clientName,
                       const std::string& projectUuid, int issueDays, int dueDays, Json lines,
                       int64_t discount, int taxPercent, const char* status, const char* notes) {
        return s.put("invoices", Json{{"uuid", newUuid()},
                                      {"number", number},
                                      {"client_uuid", opt(clientUuid)},
                                      {"client_name", clientName},
                                      {"project_uuid", opt(projectUuid)},
                                      {"issue_date", s.date(issueDays)},
                                      {"due_date", s.date(dueDays)},
                                      {"items", lines},
                                      {"discount", discount},
                                      {"tax_percent", taxPercent},
                                      {"status", status},
                                      {"notes", notes}});
    };
    auto line = [](const char* title, int64_t qty, int64_t price) {
        return Json{{"title", title}, {"qty", qty}, {"unit_price", price}};
    };
    auto payment = [&](int64_t amount, int days, const char* method, const std::string& invoiceUuid,
                       const std::string& projectUuid, const std::string& clientUuid,
                       const char* note, const std::string& transferInvoice = "",
                       const std::string& group = "") {
        s.put("payment_records", Json{{"uuid", newUuid()},
                                      {"amount", amount},
                                      {"date", s.date(days)},
                                      {"method", method},
                                      {"invoice_uuid", opt(invoiceUuid)},
                                      {"project_uuid", opt(projectUuid)},
                                      {"client_uuid", opt(clientUuid)},
                                      {"note", note},
                                      {"transfer_invoice_uuid", opt(transferInvoice)},
                                      {"transfer_group_uuid", opt(group)}});
    };
    // Paid and overpaid by 5,000,000; the surplus moves to the brand invoice.
    const auto iSite = invoice("1405-001", cStudio, "استودیو معماری نقش", pSite, -100, -70,
                               Json::array({line("طراحی رابط کاربری", 1, 32000000),
                                            line("پیاده‌سازی", 1, 36000000),
                                            line("انتشار و آموزش", 1, 12000000)}),
                               0, 0, "paid", "با تشکر از همکاری شما");
    // 45,000,000 plus 9% tax = 49,050,000
    const auto iBrand =
        invoice("1405-002", cCafe, "کافه بهار", pBrand, -60, 10,
                Json::array({line("طراحی هویت بصری", 1, 45000000)}), 0, 9, "partial", "");
    const auto iShop =
        invoice("1405-003", cBooks, "فروشگاه آنلاین کتاب‌یار", pShop, -7, 7,
                Json::array({line("ساعت توسعه و پشتیبانی", 22, 450000)}), 400000, 0, "sent", "");
    const auto iSocialOld =
        invoice("1405-004", cClinic, "کلینیک لبخند", pSocial, -50, -35,
                Json::array({line("مدیریت صفحه - ماه گذشته", 1, 12000000)}), 0, 0, "paid", "");
    invoice("1405-005", cClinic, "کلینیک لبخند", pSocial, -25, -10,
            Json::array({line("مدیریت صفحه - این ماه", 1, 12000000)}), 0, 0, "overdue", "");
    invoice("1405-006", cData, "داده‌پرداز", pDash, -1, 14,
            Json::array({line("نیازسنجی", 4, 600000), line("طراحی اولیه", 10, 600000)}), 0, 0,
            "draft", "پیش‌فاکتور");
    invoice("1405-007", cCafe, "کافه بهار", "", -80, -65,
            Json::array({line("طراحی کارت ویزیت", 1, 3000000)}), 0, 0, "voided",
            "به درخواست مشتری لغو شد");

    payment(40000000, -95, "transfer", iSite, pSite, cStudio, "قسط اول");
    payment(45000000, -68, "card", iSite, pSite, cStudio, "تسویه");
    const auto group = newUuid();
    payment(-5000000, -55, "other", iSite, pSite, cStudio, "", iBrand, group);
    payment(5000000, -55, "other", iBrand, pBrand, cCafe, "", iSite, group);
    payment(13500000, -58, "card", iBrand, pBrand, cCafe, "پیش‌پرداخت ۳۰٪");
    payment(12000000, -40, "transfer", iSocialOld, pSocial, cClinic, "");
    payment(2000000, -20, "cash", "", pShop, cBooks, "علی‌الحساب");

    // Expenses
    auto expense = [&](int64_t amount, int days, const char* category,
                       const std::string& projectUuid, const char* note) {
        s.put("expenses", Json{{"uuid", newUuid()},
                               {"amount", amount},
                               {"date", s.date(days)},
                               {"category", category},
                               {"project_uuid", opt(projectUuid)},
                               {"note", note}});
    };
    expense(1200000, -28, "software", "", "اشتراک ماهانه فیگما");
    expense(7000000, -35, "outsourcing", pBrand, "تصویرگری منو");
    expense(350000, -12, "transport", pBrand, "رفت‌وآمد جلسه با مشتری");
    expense(4800000, -70, "hardware", "", "هارد اکسترنال");
    expense(900000, -15, "office", "", "لوازم‌التحریر و چاپ");
    expense(3200000, -40, "tax", "", "مالیات فصل گذشته");
    expense(600000, -6, "other", pShop, "خرید قالب");

    // Ledger: recurring rules (one an instalment plan) and a few one-off entries. The program's
    // scheduler makes the monthly entries of the rules itself.
    auto rule = [&](const char* kind, const char* title, int64_t amount, int startDays,
                    const char* category, int day, int endDays, bool active, int remind) {
        s.put("ledger_rules",
              Json{{"uuid", newUuid()},
                   {"kind", kind},
                   {"title", title},
                   {"amount", amount},
                   {"start_date", s.date(startDays)},
                   {"category", category},
                   {"day_of_month", day},
                   {"end_date", endDays == 0 ? Json(nullptr) : Json(s.date(endDays))},
                   {"active", active},
                   {"remind_days_before", remind},
                   {"note", ""}});
    };
    rule("expense", "اجاره خانه", 18000000, -180, "rent", 1, 0, true, 3);
    rule("expense", "قسط وام خرید لپ‌تاپ", 5500000, -120, "loan", 15, 240, true,
         2);
    rule("expense", "اینترنت و تلفن", 650000, -200, "bills", 10, 0, true, 2);
    rule("income", "حقوق تدریس پاره‌وقت", 15000000, -150, "salary", 5, 0, true,
         0);
    rule("expense", "اشتراک موسیقی", 150000, -300, "subscription", 20, 0, false, 0);
    auto ledger = [&](const char* kind, const char* title, int64_t amount, int days,
                      const char* category, bool paid, int remind, const char* note) {
        s.put("ledger_entries", Json{{"uuid", newUuid()},
                                     {"kind", kind},
                                     {"title", title},
                                     {"amount", amount},
                                     {"date", s.date(days)},
                                     {"category", category},
                                     {"paid", paid},
                                     {"rule_uuid", nullptr},
                                     {"remind_days_before", remind},
                                     {"note", note}});
    };
    ledger("expense", "خرید کتاب", 850000, -9, "education", true, 0, "");
    ledger("expense", "ویزیت دندان‌پزشک", 2400000, 6, "health", false, 1,
           "نوبت ساعت ۱۸");
    ledger("expense", "هدیه تولد مادر", 3000000, -22, "family", true, 0, "");
    ledger("income", "فروش صندلی قدیمی", 1800000, -16, "other", true, 0, "");

    // Notes
    auto note = [&](const char* title, const char* body, const std::string& projectUuid,
                    bool pinned, int days) {
        s.put("notes", Json{{"uuid", newUuid()},
                            {"title", title},
                            {"body", body},
                            {"project_uuid", opt(projectUuid)},
                            {"pinned", pinned},
                            {"updated_at", s.instant(days, 20, 10)}});
    };
    note("ایده‌های رنگ کافه",
         "سبز زیتونی، کرم، قهوه‌ای سوخته", pBrand, true, -26);
    note("دسترسی‌های سرور کتاب‌یار",
         "از رضا بخواهم دسترسی پنل هاست را بدهد.", pShop, false, -11);
    note("اهداف این فصل",
         "۱. دو مشتری جدید\n۲. تمام کردن دوره انیمیشن\n۳. "
         "پس‌انداز "
         "ماهانه",
         "", true, -3);
    note("کتاب‌های پیشنهادی", "طراحی چیزهای روزمره - دونالد نورمن", "", false,
         -40);

    return s.finish();
}

}  // namespace zs
