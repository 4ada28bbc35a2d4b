/*
 * Fills a user's account with linked sample records, either a small fixed set or a large random
 * one scaled to a requested size. Both entry points build a Seeder, which takes the user's current
 * sync number, stores each JSON record under the next one and writes the last number back in
 * finish(). Records refer to each other by uuid, so those that others point to are stored first
 * and their uuids kept. Dates are counted in days from the given time, so the data keeps its age
 * whenever it is made.
 */
#include "seed.h"

#include <sodium.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <random>
#include <vector>
#include <nlohmann/json.hpp>
#include <string>

namespace zs {

namespace {

using Json = nlohmann::ordered_json;

// The demo user is in Iran: calendar dates are Tehran dates (UTC+03:30, no daylight saving).
constexpr int64_t kTehranOffsetMs = (3 * 60 + 30) * 60 * 1000;
// Being 64-bit, this makes `days * kDayMs` a 64-bit product. In a 32-bit int, 25 days
// (2,160,000,000 ms) would already overflow.
constexpr int64_t kDayMs = 24LL * 60 * 60 * 1000;

// Builds a random (version 4) UUID in lower-case text. The bytes come from libsodium and not from
// the seeded generator of seedLargeData, so uuids differ on every run even where the other values
// repeat.
std::string newUuid() {
    unsigned char b[16];
    randombytes_buf(b, sizeof b);
    // The high half of this byte is the version: 0xA7 becomes 0x47, so the third group starts with
    // 4.
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);
    // The top two bits are the variant and must be 10: 0xFF becomes 0xBF, so the fourth group
    // starts with 8, 9, a or b.
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
    // 32 hex digits, four hyphens and the closing zero.
    char out[37];
    std::snprintf(out, sizeof out,
                  "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0],
                  b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13],
                  b[14], b[15]);
    return out;
}

// Hands out sync numbers from memory: the store is asked once at construction and told the result
// once in finish(). Nothing else may take numbers for the same user in between, or two records
// could get the same one. The store is held by reference and must outlive this object.
class Seeder {
public:
    Seeder(Storage& store, int64_t userId, int64_t nowMs)
        : store_(store), userId_(userId), nowMs_(nowMs), seq_(store.syncSeq(userId)) {}

    // Local calendar date `days` from today, at midnight, without zone.
    std::string date(int days) const {
        // Adding the offset before formatting as UTC yields Tehran's calendar. At 21:00 UTC it is
        // 00:30 in Tehran, so date(0) gives the next UTC day.
        const int64_t localMs = nowMs_ + kTehranOffsetMs + days * kDayMs;
        const std::time_t secs = static_cast<std::time_t>(localMs / 1000);
        std::tm tm{};
        // gmtime_r instead of localtime_r keeps the host's own time zone out of the result.
        gmtime_r(&secs, &tm);
        char buf[32];
        // The time of day is fixed text in the format, which drops whatever hours remain in `tm`.
        std::strftime(buf, sizeof buf, "%Y-%m-%dT00:00:00.000", &tm);
        return buf;
    }
    // Instant `days` from today at the given Tehran hour and minute, in UTC with "Z".
    std::string instant(int days, int hour, int minute = 0) const {
        // Integer division cuts the shifted time down to whole days, which is the last Tehran
        // midnight; the day offset is added after that.
        const int64_t localMidnight = (nowMs_ + kTehranOffsetMs) / kDayMs * kDayMs + days * kDayMs;
        // Taking the offset off again turns Tehran time into UTC: 09:15 becomes 05:45Z on the same
        // date, while 02:00 becomes 22:30Z on the day before.
        const int64_t ms = localMidnight + (hour * 60LL + minute) * 60 * 1000 - kTehranOffsetMs;
        const std::time_t secs = static_cast<std::time_t>(ms / 1000);
        std::tm tm{};
        gmtime_r(&secs, &tm);
        char buf[40];
        std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S.000Z", &tm);
        return buf;
    }

    // Stores one record and returns its uuid, so that a caller can link later records to it. All
    // records of a run carry the same time, nowMs_, and differ in their sync number.
    std::string put(const char* collection, Json map) {
        // The map must hold a text under "uuid". If the key were missing, operator[] would add a
        // null, and its conversion to a string would throw.
        const std::string uuid = map["uuid"];
        // Incremented before use: if the store's number was 40, the first record gets 41. The
        // ordered JSON type makes dump() write the keys in the order given by the caller.
        store_.putRecord(userId_, SyncRecord{collection, uuid, map.dump(), nowMs_, false, ++seq_});
        ++count_;
        return uuid;
    }
    // Must follow the last put(). Until then the store still has the old number, although records
    // with higher ones have been stored.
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

// Writes a missing link as JSON null instead of an empty string. It serves optional references;
// plain texts such as notes stay "" when there is nothing to say.
Json opt(const std::string& v) {
    return v.empty() ? Json(nullptr) : Json(v);
}

}  // namespace

// Writes the hand-made set. The amounts are tied together across projects, milestones, invoices
// and payments, so changing one figure usually means changing its partners; the sums are given
// where they meet. Each run makes new uuids, so a second run does not reuse the records of the
// first.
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
        // A dueDays of 0 stands for no due date, so this helper cannot make a project that is due
        // today. Callers give a non-zero figure only for the amount that fits the budget type and
        // pass 0 for the other two.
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
    // The 30% prepayment of 45,000,000 is 13,500,000, which comes back as the first milestone and
    // as a card payment on the brand invoice.
    const auto pBrand = project(
        "طراحی هویت بصری کافه بهار", cCafe,
        "لوگو، رنگ‌بندی، منو و طراحی بسته‌بندی لیوان‌ها",
        "active", "fixed", 45000000, 0, 0, -62, 18,
        "لوگو در سه پیشنهاد، راهنمای برند، طراحی منو و لیوان", 3, 1500000, 30);
    // Open-ended, with dueDays 0. The hourly rate of 450,000 is the unit price on this project's
    // invoice.
    const auto pShop = project("پشتیبانی و توسعه سایت کتاب‌یار", cBooks,
                               "رفع اشکال، افزودن درگاه پرداخت و بهبود سرعت", "active", "hourly", 0,
                               450000, 0, -95, 0, "", 0, 0, 0);
    // The monthly fee of 12,000,000 is billed as a single line on each of the two invoices of this
    // project.
    const auto pSocial =
        project("مدیریت شبکه‌های اجتماعی کلینیک لبخند", cClinic,
                "تولید محتوا و طراحی پست‌های هفتگی", "active",
                "retainer", 0, 0, 12000000, -120, 0, "۱۲ پست و ۴ استوری در ماه", 2, 800000, 0);
    // The 40% prepayment of 80,000,000 is 32,000,000, the amount of the first milestone and of the
    // first invoice line.
    const auto pSite =
        project("وب‌سایت استودیو نقش", cStudio,
                "طراحی و پیاده‌سازی وب‌سایت نمونه‌کارها",
                "done", "fixed", 80000000, 0, 0, -150, -40,
                "صفحه اصلی، نمونه‌کارها، درباره ما، تماس", 2,
                2500000, 40);
    // A lead that has not begun: it starts in 5 days and is due in 60.
    const auto pDash =
        project("داشبورد گزارش‌گیری داده‌پرداز", cData,
                "پیشنهاد طراحی داشبورد فروش", "lead", "hourly", 0, 600000, 0, 5, 60, "", 0, 0, 0);
    // Adds the paused status. The returned uuid is dropped because no later record refers to this
    // project.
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
        // Unlike in the project helper, 0 days means today here, since a milestone gets a due date
        // in every case. `sort` counts from 0 within each project.
        s.put("milestones", Json{{"uuid", newUuid()},
                                 {"project_uuid", projectUuid},
                                 {"title", title},
                                 {"amount", amount},
                                 {"due_date", s.date(dueDays)},
                                 {"status", status},
                                 {"sort", sort}});
    };
    // The three brand milestones add up to the budget: 13,500,000 + 15,000,000 + 16,500,000 =
    // 45,000,000.
    milestone(pBrand, "پیش‌پرداخت و طرح اولیه لوگو", 13500000, -45, "paid",
              0);
    milestone(pBrand, "راهنمای برند", 15000000, -5, "delivered", 1);
    milestone(pBrand, "منو و بسته‌بندی", 16500000, 18, "inProgress", 2);
    // Again the parts make the whole: 32,000,000 + 36,000,000 + 12,000,000 = 80,000,000. The same
    // three titles and amounts are the lines of the site invoice.
    milestone(pSite, "طراحی رابط کاربری", 32000000, -110, "paid", 0);
    milestone(pSite, "پیاده‌سازی", 36000000, -60, "paid", 1);
    milestone(pSite, "انتشار و آموزش", 12000000, -40, "approved", 2);
    milestone(pDash, "جلسه نیازسنجی", 0, 10, "pending", 0);

    // Scope changes
    auto scope = [&](const std::string& projectUuid, const char* title, const char* description,
                     int64_t cost, int days, const char* status, int createdDays) {
        // created_at is a moment in UTC, here 11:20 in Tehran or 07:50Z, while due dates are
        // calendar days without a zone. The two forms must not be mixed.
        s.put("scope_changes", Json{{"uuid", newUuid()},
                                    {"project_uuid", projectUuid},
                                    {"title", title},
                                    {"description", description},
                                    {"extra_cost", cost},
                                    {"extra_days", days},
                                    {"status", status},
                                    {"created_at", s.instant(createdDays, 11, 20)}});
    };
    // The extra 6,000,000 of this approved change is not included in the project's budget, its
    // milestones or its invoice.
    scope(pBrand, "طراحی تابلوی سردر", "تابلوی نئون ورودی کافه", 6000000, 5, "approved", -30);
    scope(pBrand, "طراحی کارت عضویت", "", 2500000, 2, "proposed", -3);
    scope(pSite, "بخش وبلاگ", "وبلاگ با امکان دسته‌بندی", 9000000, 10,
          "rejected", -90);

    // Tasks in every status, with checklists
    auto task = [&](const char* title, const char* note, const std::string& projectUuid,
                    const char* status, const char* priority, int dueDays, int estimate,
                    Json checklist, int createdDays, const char* repeat) {
        // Status and completion time have to agree: done_at is set for "done" alone, at 17:40
        // three days after creation. A done task should therefore be created more than three days
        // back, or its completion could lie in the future.
        const bool done = std::string(status) == "done";
        // For tasks, 999 stands for no due date, because 0 is needed for today. An empty project
        // uuid becomes null and makes a task that belongs to no project.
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
    // Turns pairs of text and flag into a checklist array. Starting from Json::array() means that
    // an empty list gives [] and not null.
    auto items = [](std::initializer_list<std::pair<const char*, bool>> list) {
        Json out = Json::array();
        // The library reads a braced list of pairs that each begin with a string as an object, so
        // this gives {"t": ..., "d": ...} and not nested arrays.
        for (const auto& [t, d] : list) out.push_back(Json{{"t", t}, {"d", d}});
        return out;
    };
    // Created 50 days ago, so done_at falls 47 days ago, a week before the due date.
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
    // The uuid is kept because recent time entries of the shop project link to this task.
    const auto tGateway =
        task("اتصال درگاه پرداخت", "درگاه زرین‌پال", pShop, "doing", "urgent", 1, 300,
             items({{"کلید آزمایشی", true}, {"آزمون بازگشت وجه", false}}), -12, "none");
    // Still open two days after its due date, which gives the set a late task.
    task("بهبود سرعت صفحه محصول", "", pShop, "todo", "low", -2, 180, Json::array(), -25, "none");
    task("رفع خطای سبد خرید", "در موبایل دکمه پرداخت دیده نمی‌شود",
         pShop, "done", "urgent", -30, 90, Json::array(), -33, "none");
    task("تقویم محتوای هفتگی", "", pSocial, "todo", "medium", 2, 60,
         items({{"۳ پست", false}, {"۲ استوری", false}}), -5, "weekly");
    task("گزارش ماهانه اینستاگرام", "", pSocial, "done", "low", -25, 90, Json::array(), -28,
         "monthly");
    task("پیش‌نویس پیشنهاد قیمت", "", pDash, "todo", "high", 6, 120,
         Json::array(), -1, "none");
    // No project: the empty uuid is stored as null.
    task("تمدید دامنه و هاست", "", "", "todo", "medium", 9, 20, Json::array(), -4, "none");
    // The only task of the set without a due date, by way of 999.
    task("به‌روزرسانی رزومه", "", "", "blocked", "low", 999, 60,
         items({{"نمونه‌کارهای جدید", false}}), -14, "none");

    // About three months of time entries
    auto entry = [&](const std::string& projectUuid, const std::string& taskUuid, int days,
                     int hour, int minutes, const char* note, bool billable) {
        // Callers think in minutes but the record holds seconds: 90 minutes are stored as 5400.
        // Entries start on the full hour, Tehran time.
        s.put("time_entries", Json{{"uuid", newUuid()},
                                   {"project_uuid", projectUuid},
                                   {"task_uuid", opt(taskUuid)},
                                   {"started_at", s.instant(days, hour)},
                                   {"duration_seconds", minutes * 60},
                                   {"note", note},
                                   {"billable", billable}});
    };
    // Goes from 88 days ago to yesterday in steps of three days, 30 steps in all, so no entry
    // falls on today.
    for (int d = -88; d <= -1; d += 3) {
        // Minus binds tighter than %, so the remainder is taken of a positive number; with a
        // negative one it would shorten the entry. Day -88 gives 60 minutes, -85 gives 90, -82
        // gives 120 and -79 gives 150. Days before -19 have no task.
        entry(pShop, d > -20 ? tGateway : "", d, 10, 60 + (-d % 4) * 30, "پشتیبانی سایت", true);
        // Since the step is odd, even and odd days alternate, and every second step gets this
        // entry too. At 15:00 it cannot overlap the shop entry, which starts at 10:00 and lasts at
        // most 150 minutes.
        if (d % 2 == 0) entry(pSocial, "", d, 15, 45 + (-d % 3) * 15, "تولید محتوا", true);
        if (d > -60 && d % 9 == 0)
            entry(pBrand, d > -40 ? tGuide : tLogo, d, 18, 120, "طراحی", true);
    }
    // The one entry of the set that is not billable.
    entry(pSite, "", -45, 9, 150, "جلسه تحویل", false);

    // Invoices in every status, with payments and one surplus transfer
    auto invoice = [&](const char* number, const std::string& clientUuid, const char* clientName,
                       const std::string& projectUuid, int issueDays, int dueDays, Json lines,
                       int64_t discount, int taxPercent, const char* status, const char* notes) {
        // No total is stored: it follows from the lines, the discount and the tax percentage.
        // client_name is the invoice's own text beside the link, and may differ from the client's
        // company field, as it does for the clinic.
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
    // Builds one invoice line. Callers wrap the lines in Json::array() so that the field is a list
    // even when it holds just one.
    auto line = [](const char* title, int64_t qty, int64_t price) {
        return Json{{"title", title}, {"qty", qty}, {"unit_price", price}};
    };
    // An ordinary payment leaves the last two arguments out, and both transfer fields become null.
    // Only the two halves of a transfer between invoices fill them.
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
    // 22 hours at 450,000 are 9,900,000; less the discount of 400,000 that leaves 9,500,000. No
    // payment is linked to it, in line with the status "sent".
    const auto iShop =
        invoice("1405-003", cBooks, "فروشگاه آنلاین کتاب‌یار", pShop, -7, 7,
                Json::array({line("ساعت توسعه و پشتیبانی", 22, 450000)}), 400000, 0, "sent", "");
    // Settled by one payment of exactly 12,000,000, dated five days before the due date.
    const auto iSocialOld =
        invoice("1405-004", cClinic, "کلینیک لبخند", pSocial, -50, -35,
                Json::array({line("مدیریت صفحه - ماه گذشته", 1, 12000000)}), 0, 0, "paid", "");
    // Due ten days ago with no payment, so status and dates both say overdue.
    invoice("1405-005", cClinic, "کلینیک لبخند", pSocial, -25, -10,
            Json::array({line("مدیریت صفحه - این ماه", 1, 12000000)}), 0, 0, "overdue", "");
    // 4 and 10 hours at the project's rate of 600,000 make 8,400,000. The uuid is not needed
    // because nothing is paid on a draft.
    invoice("1405-006", cData, "داده‌پرداز", pDash, -1, 14,
            Json::array({line("نیازسنجی", 4, 600000), line("طراحی اولیه", 10, 600000)}), 0, 0,
            "draft", "پیش‌فاکتور");
    // Linked to a client but to no project, so project_uuid is null.
    invoice("1405-007", cCafe, "کافه بهار", "", -80, -65,
            Json::array({line("طراحی کارت ویزیت", 1, 3000000)}), 0, 0, "voided",
            "به درخواست مشتری لغو شد");

    // Together with the next payment this makes 85,000,000 against invoice lines of 80,000,000,
    // the source of the 5,000,000 surplus.
    payment(40000000, -95, "transfer", iSite, pSite, cStudio, "قسط اول");
    payment(45000000, -68, "card", iSite, pSite, cStudio, "تسویه");
    // One uuid shared by both halves of the transfer marks them as belonging together.
    const auto group = newUuid();
    // A transfer is two records with opposite amounts on the same day, each naming the other's
    // invoice. Their sum is zero, so the total received does not change. This half brings the site
    // invoice down to exactly 80,000,000; dropping either half would upset the balance.
    payment(-5000000, -55, "other", iSite, pSite, cStudio, "", iBrand, group);
    payment(5000000, -55, "other", iBrand, pBrand, cCafe, "", iSite, group);
    // With the transferred 5,000,000, the brand invoice has received 18,500,000 of 49,050,000. The
    // remaining 30,550,000 is why its status is "partial".
    payment(13500000, -58, "card", iBrand, pBrand, cCafe, "پیش‌پرداخت ۳۰٪");
    payment(12000000, -40, "transfer", iSocialOld, pSocial, cClinic, "");
    // Money received on account: it names project and client but no invoice.
    payment(2000000, -20, "cash", "", pShop, cBooks, "علی‌الحساب");

    // Expenses
    auto expense = [&](int64_t amount, int days, const char* category,
                       const std::string& projectUuid, const char* note) {
        // Expenses may stand without a project, in which case the link is null. The calls below
        // use each of the seven categories that seedLargeData draws from.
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
        // As with projects, 0 for endDays means no end. A rule only describes the repetition;
        // storing it here creates no ledger entry.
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
    // The instalment plan: it runs from 120 days ago to 240 days ahead, about twelve monthly
    // dates, and is the only rule here with an end date.
    rule("expense", "قسط وام خرید لپ‌تاپ", 5500000, -120, "loan", 15, 240, true,
         2);
    rule("expense", "اینترنت و تلفن", 650000, -200, "bills", 10, 0, true, 2);
    rule("income", "حقوق تدریس پاره‌وقت", 15000000, -150, "salary", 5, 0, true,
         0);
    // Kept but switched off, to show an inactive rule beside the active ones.
    rule("expense", "اشتراک موسیقی", 150000, -300, "subscription", 20, 0, false, 0);
    auto ledger = [&](const char* kind, const char* title, int64_t amount, int days,
                      const char* category, bool paid, int remind, const char* note) {
        // rule_uuid is null because these entries were entered singly and come from no rule.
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
    // The only entry that is unpaid and lies ahead, so its one-day reminder still has something to
    // announce.
    ledger("expense", "ویزیت دندان‌پزشک", 2400000, 6, "health", false, 1,
           "نوبت ساعت ۱۸");
    ledger("expense", "هدیه تولد مادر", 3000000, -22, "family", true, 0, "");
    ledger("income", "فروش صندلی قدیمی", 1800000, -16, "other", true, 0, "");

    // Notes
    auto note = [&](const char* title, const char* body, const std::string& projectUuid,
                    bool pinned, int days) {
        // The updated_at moment is 20:10 in Tehran, stored as 16:40Z.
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
    // Neighbouring string literals are joined into one body; the line breaks in the note come only
    // from the \n inside them.
    note("اهداف این فصل",
         "۱. دو مشتری جدید\n۲. تمام کردن دوره انیمیشن\n۳. "
         "پس‌انداز "
         "ماهانه",
         "", true, -3);
    note("کتاب‌های پیشنهادی", "طراحی چیزهای روزمره - دونالد نورمن", "", false,
         -40);

    // Nothing may be put after this call, since its number would not reach the store.
    return s.finish();
}

// Writes a random account of roughly `records` records. Later loops draw from the lists filled by
// earlier ones, so clients, projects, tasks and invoices must keep their order. The returned count
// can differ from the request because of rounding and minimum sizes: 1,000 gives 1,002, and 0
// still gives 14.
int seedLargeData(Storage& store, int64_t userId, int64_t nowMs, int records) {
    Seeder s(store, userId, nowMs);
    // All random values come from this one sequence, so an added, removed or moved draw changes
    // everything generated after it.
    std::mt19937 rng(20261214);  // the same account shape on every run
    // Gives 0 to n - 1; n must be above zero. The plain remainder is the same with any standard
    // library, which the standard does not promise for uniform_int_distribution.
    const auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    // chance(30) is true for draws 0 to 29 of 0 to 99, so 0 never holds and 100 always does.
    const auto chance = [&](int percent) { return pick(100) < percent; };
    // Returns a copy of a random element. The list must not be empty, since pick(0) would divide
    // by zero.
    const auto one = [&](const auto& list) { return list[static_cast<size_t>(pick(int(list.size())))]; };
    // Shares per 100,000 records of a working account.
    const auto share = [&](int per100k) { return std::max(1, int(int64_t(records) * per100k / 100000)); };
    // Six years without leap days, 2190, so pick(kDays) reaches back at most 2189 days.
    constexpr int kDays = 6 * 365;

    static const std::vector<const char*> firstNames = {"علی", "نگار", "رضا", "مریم", "حمید", "سارا", "مهدی", "لیلا", "امیر", "زهرا"};
    static const std::vector<const char*> lastNames = {"محمدی", "احمدی", "کریمی", "حسینی", "صادقی", "رحیمی", "موسوی", "جعفری", "نوری", "کاظمی"};
    static const std::vector<const char*> companies = {"کافه بهار", "استودیو نقش", "کتاب‌یار", "کلینیک لبخند", "داده‌پرداز", "نشر افق", "آموزشگاه پویا", "رستوران سنتی"};
    static const std::vector<const char*> works = {"طراحی هویت بصری", "وب‌سایت", "پشتیبانی سایت", "مدیریت شبکه‌های اجتماعی", "اپ موبایل", "داشبورد گزارش‌گیری", "طراحی کاتالوگ", "سئو و محتوا"};
    static const std::vector<const char*> taskTitles = {"جلسه با کارفرما", "طرح اولیه", "اعمال بازخورد", "آماده‌سازی فایل نهایی", "رفع اشکال", "نوشتن محتوا", "آزمون نسخه موبایل", "تحویل و آموزش"};
    // Repeated values act as weights: "done" is drawn three times in eight and "active" twice.
    // Removing an apparent duplicate would change the mix.
    static const std::vector<const char*> statuses = {"lead", "active", "active", "paused", "done", "done", "done", "cancelled"};
    static const std::vector<const char*> taskStatuses = {"todo", "doing", "blocked", "done", "done", "done"};
    static const std::vector<const char*> priorities = {"low", "medium", "medium", "high", "urgent"};
    static const std::vector<const char*> budgetTypes = {"fixed", "fixed", "hourly", "retainer"};
    static const std::vector<const char*> methods = {"cash", "card", "transfer", "other"};
    static const std::vector<const char*> expenseCategories = {"software", "hardware", "outsourcing", "transport", "office", "tax", "other"};
    static const std::vector<const char*> ledgerCategories = {"rent", "bills", "health", "family", "education", "other"};

    // The first part must become a std::string, because two character pointers cannot be added.
    // The lists allow 100 different names, so larger accounts repeat them.
    const auto name = [&] { return std::string(one(firstNames)) + " " + one(lastNames); };

    std::vector<std::string> clients;
    // The phone suffix lies between 1000000 and 9999998 and so has seven digits in every case. The
    // e-mail address uses the index and is unique within the run.
    for (int i = 0; i < share(500); ++i)
        clients.push_back(s.put("clients", Json{{"uuid", newUuid()},
                                                {"name", name()},
                                                {"company", one(companies)},
                                                {"phone", "0912" + std::to_string(1000000 + pick(8999999))},
                                                {"email", "client" + std::to_string(i) + "@example.com"},
                                                {"notes", chance(30) ? "پرداخت‌ها معمولاً آخر ماه انجام می‌شود." : ""}}));

    // Keeps what later records must agree on: the uuid to link to, the client for invoices and
    // payments, and the start day from which their dates are counted.
    struct Project { std::string uuid, client; int start; };
    std::vector<Project> projects;
    for (int i = 0; i < share(3000); ++i) {
        const int start = -pick(kDays);
        // Drawn once and reused, because it decides which amount is non-zero. A fixed budget lies
        // between 5,000,000 and 84,000,000, an hourly rate between 300,000 and 750,000 and a
        // monthly fee between 8,000,000 and 17,000,000.
        const std::string type = one(budgetTypes);
        // One project in ten has no client. The empty text becomes null here and again in the
        // invoices and payments that copy it.
        const std::string client = chance(90) ? one(clients) : "";
        // Stores the record and remembers its uuid with client and start in one step. A due date,
        // present in 70% of cases, lies 30 to 149 days after the start.
        projects.push_back({s.put("projects",
                                  Json{{"uuid", newUuid()},
                                       {"title", std::string(one(works)) + " " + std::to_string(i + 1)},
                                       {"client_uuid", opt(client)},
                                       {"description", "شرح کار و تحویل‌دادنی‌ها"},
                                       {"status", one(statuses)},
                                       {"budget_type", type},
                                       {"budget_amount", type == "fixed" ? 5000000 + pick(80) * 1000000 : 0},
                                       {"hourly_rate", type == "hourly" ? 300000 + pick(10) * 50000 : 0},
                                       {"monthly_fee", type == "retainer" ? 8000000 + pick(10) * 1000000 : 0},
                                       {"start_date", s.date(start)},
                                       {"due_date", chance(70) ? Json(s.date(start + 30 + pick(120))) : Json(nullptr)},
                                       {"scope", "صفحه اصلی، نمونه‌کارها، تماس"},
                                       {"revisions_included", pick(4)},
                                       {"extra_revision_fee", pick(3) * 500000},
                                       {"prepayment_percent", pick(5) * 10}}),
                            client, start});
    }
    // Returns a copy of a random project. Callers that bind it to a const reference keep that copy
    // alive until the end of the loop body.
    const auto project = [&] { return projects[static_cast<size_t>(pick(int(projects.size())))]; };

    for (int i = 0; i < share(6000); ++i) {
        const Project& p = project();
        // Title number and sort value both come from i % 4: i = 5 gives number 2 and sort 1. The
        // due date lies 20 to 109 days after the start of the project.
        s.put("milestones", Json{{"uuid", newUuid()},
                                 {"project_uuid", p.uuid},
                                 {"title", "مرحله " + std::to_string(i % 4 + 1)},
                                 {"amount", 2000000 + pick(20) * 500000},
                                 {"due_date", s.date(p.start + 20 + pick(90))},
                                 {"status", chance(60) ? "paid" : "pending"},
                                 {"sort", i % 4}});
    }
    for (int i = 0; i < share(1500); ++i) {
        const Project& p = project();
        s.put("scope_changes", Json{{"uuid", newUuid()},
                                    {"project_uuid", p.uuid},
                                    {"title", "افزودن بخش وبلاگ"},
                                    {"description", "درخواست کارفرما پس از جلسه"},
                                    {"extra_cost", 1000000 + pick(10) * 500000},
                                    {"extra_days", pick(10)},
                                    {"status", chance(50) ? "approved" : "proposed"},
                                    {"created_at", s.instant(p.start + pick(60), 11, 20)}});
    }

    // Remembers each task's project, so that a time entry can name a task and its own project
    // together.
    struct Task { std::string uuid, project; };
    std::vector<Task> tasks;
    for (int i = 0; i < share(30000); ++i) {
        // About 8% of the tasks stand alone. Project{} has empty strings and a start of 0, and the
        // empty uuid is what the following lines test. The copy is needed because both branches
        // must give the same type.
        const Project p = chance(92) ? project() : Project{};
        const std::string status = one(taskStatuses);
        // A task of a project is created within 60 days of its start; one without a project can
        // fall anywhere in the six years.
        const int created = p.uuid.empty() ? -pick(kDays) : p.start + pick(60);
        Json checklist = Json::array();
        // The limit is drawn anew before each item and is at most 3, so a list never grows beyond
        // three items.
        for (int c = 0; c < pick(4); ++c)
            checklist.push_back(Json{{"t", "مورد " + std::to_string(c + 1)}, {"d", chance(50)}});
        // `status` was drawn beforehand because done_at depends on it, as in the demo set: only a
        // done task gets a completion time, three days after creation.
        tasks.push_back({s.put("tasks", Json{{"uuid", newUuid()},
                                             {"title", one(taskTitles)},
                                             {"note", chance(40) ? "بازخورد جلسه دوم اعمال شود" : ""},
                                             {"project_uuid", opt(p.uuid)},
                                             {"status", status},
                                             {"priority", one(priorities)},
                                             {"due_at", chance(80) ? Json(s.date(created + pick(30))) : Json(nullptr)},
                                             {"estimate_minutes", pick(16) * 30},
                                             {"checklist", checklist},
                                             {"attachments", Json::array()},
                                             {"created_at", s.instant(created, 9, 15)},
                                             {"done_at", status == "done" ? Json(s.instant(created + 3, 17, 40)) : Json(nullptr)},
                                             {"repeat", chance(5) ? "weekly" : "none"}}),
                         p.uuid});
    }
    for (int i = 0; i < share(40000); ++i) {
        // The reference stays valid because `tasks` no longer grows at this point.
        const Task& t = tasks[static_cast<size_t>(pick(int(tasks.size())))];
        // Each entry needs a project. If the task has none, a random project takes its place and
        // the task link below is left null, so that no entry joins a task to a project it does not
        // belong to.
        const std::string projectUuid = t.project.empty() ? project().uuid : t.project;
        // Starts fall on full hours from 8 to 17. The length runs from 15 to 240 minutes in
        // quarter hours, stored as 900 to 14400 seconds.
        s.put("time_entries", Json{{"uuid", newUuid()},
                                   {"project_uuid", projectUuid},
                                   {"task_uuid", opt(t.project.empty() ? "" : t.uuid)},
                                   {"started_at", s.instant(-pick(kDays), 8 + pick(10))},
                                   {"duration_seconds", (15 + pick(16) * 15) * 60},
                                   {"note", chance(50) ? "طراحی" : ""},
                                   {"billable", chance(85)}});
    }

    // Each invoice uuid is kept with its project, so that a payment can take over the same project
    // and client.
    std::vector<std::pair<std::string, Project>> invoices;
    for (int i = 0; i < share(5000); ++i) {
        const Project& p = project();
        // Issued 0 to 119 days after the project's start and due 14 days later.
        const int issue = p.start + pick(120);
        const int64_t qty = 1 + pick(20);
        // The index is split into a leading number and a counter, which keeps the number unique
        // within a run: 0 gives "1400-1", 999 gives "1400-1000" and 1234 gives "1401-235". A
        // project without a client leaves both the link and client_name empty.
        invoices.push_back({s.put("invoices", Json{{"uuid", newUuid()},
                                                   {"number", std::to_string(1400 + i / 1000) + "-" + std::to_string(i % 1000 + 1)},
                                                   {"client_uuid", opt(p.client)},
                                                   {"client_name", p.client.empty() ? "" : one(companies)},
                                                   {"project_uuid", p.uuid},
                                                   {"issue_date", s.date(issue)},
                                                   {"due_date", s.date(issue + 14)},
                                                   {"items", Json::array({Json{{"title", "ساعت توسعه و پشتیبانی"}, {"qty", qty}, {"unit_price", 450000}}})},
                                                   {"discount", 0},
                                                   {"tax_percent", chance(30) ? 9 : 0},
                                                   {"status", chance(70) ? "paid" : "sent"},
                                                   {"notes", ""}}),
                            p});
    }
    for (int i = 0; i < share(7000); ++i) {
        const auto& [invoice, p] = invoices[static_cast<size_t>(pick(int(invoices.size())))];
        // One payment in five has no invoice but still names the project and, where there is one,
        // the client.
        const bool linked = chance(80);
        // Amounts run from 1,000,000 to 20,500,000 and are drawn without regard to the invoice's
        // total or status, so balances carry no meaning here, unlike in the demo set. There are no
        // transfers either, hence the two nulls.
        s.put("payment_records", Json{{"uuid", newUuid()},
                                      {"amount", 1000000 + pick(40) * 500000},
                                      {"date", s.date(p.start + pick(150))},
                                      {"method", one(methods)},
                                      {"invoice_uuid", opt(linked ? invoice : "")},
                                      {"project_uuid", opt(p.uuid)},
                                      {"client_uuid", opt(p.client)},
                                      {"note", chance(20) ? "قسط اول" : ""},
                                      {"transfer_invoice_uuid", nullptr},
                                      {"transfer_group_uuid", nullptr}});
    }
    // Amounts run from 100,000 to 5,000,000 in steps of 100,000, and four in ten expenses are
    // charged to a random project.
    for (int i = 0; i < share(4000); ++i)
        s.put("expenses", Json{{"uuid", newUuid()},
                               {"amount", 100000 + pick(50) * 100000},
                               {"date", s.date(-pick(kDays))},
                               {"category", one(expenseCategories)},
                               {"project_uuid", opt(chance(40) ? project().uuid : "")},
                               {"note", "اشتراک ماهانه"}});
    // The minimum of 3 takes effect below 6,000 records, where the share alone would give fewer.
    // Days stop at 28 because every month has that day.
    for (int i = 0; i < std::max(3, share(50)); ++i)  // a household has a few at any scale
        s.put("ledger_rules", Json{{"uuid", newUuid()},
                                                   {"kind", chance(80) ? "expense" : "income"},
                                                   {"title", "قسط وام " + std::to_string(i + 1)},
                                                   {"amount", 500000 + pick(40) * 250000},
                                                   {"start_date", s.date(-pick(kDays))},
                                                   {"category", one(ledgerCategories)},
                                                   {"day_of_month", 1 + pick(28)},
                                                   {"end_date", nullptr},
                                                   {"active", chance(80)},
                                                   {"remind_days_before", pick(4)},
                                                   {"note", ""}});
    // Dates reach from today back through the six years, and no entry lies ahead. Amounts run from
    // 200,000 to 4,100,000.
    for (int i = 0; i < share(2500); ++i)
        s.put("ledger_entries", Json{{"uuid", newUuid()},
                                     {"kind", chance(85) ? "expense" : "income"},
                                     {"title", "خرید ماهانه"},
                                     {"amount", 200000 + pick(40) * 100000},
                                     {"date", s.date(-pick(kDays))},
                                     {"category", one(ledgerCategories)},
                                     {"paid", chance(90)},
                                     {"rule_uuid", nullptr},  // the scheduler makes rule entries itself
                                     {"remind_days_before", 0},
                                     {"note", ""}});
    // Half of the notes belong to a random project; the others store null as their link.
    for (int i = 0; i < share(450); ++i)
        s.put("notes", Json{{"uuid", newUuid()},
                            {"title", "یادداشت " + std::to_string(i + 1)},
                            {"body", "سبز زیتونی، کرم، قهوه‌ای سوخته"},
                            {"project_uuid", opt(chance(50) ? project().uuid : "")},
                            {"pinned", chance(5)},
                            {"updated_at", s.instant(-pick(kDays), 20, 10)}});
    // Saves the last sync number and returns how many records were really stored.
    return s.finish();
}

}  // namespace zs
