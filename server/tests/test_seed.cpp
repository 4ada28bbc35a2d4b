// The demo account: records arrive through sync in the program's own maps (keys and order),
// cover every status, and the money adds up.
#include <map>
#include <regex>
#include <set>

#include "admin.h"
#include "harness.h"
#include "mailer.h"

using namespace zt;

TEST_CASE("seed: demo account in the program's record maps") {
    TestServer s;
    const auto db = s.dir() + "/db.sqlite";
    REQUIRE(zs::runAdmin({"--db", db, "seed-demo", "--email", "demo@zelvant.example", "--password",
                          "demo-password", "--fast-hash"}) == 0);
    // Seeding again keeps the account as it is.
    REQUIRE(zs::runAdmin({"--db", db, "seed-demo", "--email", "demo@zelvant.example", "--password",
                          "other-password", "--fast-hash"}) == 0);
    auto login = s.call("POST", "auth/login",
                        Json{{"email", "demo@zelvant.example"}, {"password", "demo-password"}});
    REQUIRE(login.status == 200);
    CHECK_EQ(login["user"]["bank_card_number"], Json("6104337812345678"));

    std::map<std::string, std::vector<Json>> byCollection;
    int64_t cursor = 0;
    for (;;) {
        auto r = s.call("POST", "sync", Json{{"last_pulled_ms", cursor}}, login["token"]);
        REQUIRE(r.status == 200);
        for (auto& [name, list] : r.json["pull"].items())
            for (auto& rec : list) {
                CHECK_EQ(rec["deleted"], Json(false));
                CHECK_EQ(rec["uuid"], rec["payload"]["uuid"]);
                byCollection[name].push_back(rec["payload"]);
            }
        cursor = r["next_cursor_ms"];
        if (!r["has_more"].get<bool>()) break;
    }
    const std::map<std::string, std::vector<std::string>> keys = {
        {"clients", {"uuid", "name", "company", "phone", "email", "notes"}},
        {"projects",
         {"uuid", "title", "client_uuid", "description", "status", "budget_type", "budget_amount",
          "hourly_rate", "monthly_fee", "start_date", "due_date", "scope", "revisions_included",
          "extra_revision_fee", "prepayment_percent"}},
        {"milestones", {"uuid", "project_uuid", "title", "amount", "due_date", "status", "sort"}},
        {"scope_changes",
         {"uuid", "project_uuid", "title", "description", "extra_cost", "extra_days", "status",
          "created_at"}},
        {"tasks",
         {"uuid", "title", "note", "project_uuid", "status", "priority", "due_at",
          "estimate_minutes", "checklist", "attachments", "created_at", "done_at", "repeat"}},
        {"time_entries",
         {"uuid", "project_uuid", "task_uuid", "started_at", "duration_seconds", "note",
          "billable"}},
        {"notes", {"uuid", "title", "body", "project_uuid", "pinned", "updated_at"}},
        {"invoices",
         {"uuid", "number", "client_uuid", "client_name", "project_uuid", "issue_date", "due_date",
          "items", "discount", "tax_percent", "status", "notes"}},
        {"payment_records",
         {"uuid", "amount", "date", "method", "invoice_uuid", "project_uuid", "client_uuid", "note",
          "transfer_invoice_uuid", "transfer_group_uuid"}},
        {"expenses", {"uuid", "amount", "date", "category", "project_uuid", "note"}},
        {"ledger_entries",
         {"uuid", "kind", "title", "amount", "date", "category", "paid", "rule_uuid",
          "remind_days_before", "note"}},
        {"ledger_rules",
         {"uuid", "kind", "title", "amount", "start_date", "category", "day_of_month", "end_date",
          "active", "remind_days_before", "note"}},
    };
    const std::regex uuidV4(
        "^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
    const std::regex date(R"(^\d{4}-\d{2}-\d{2}T00:00:00\.000$)");
    const std::regex instant(R"(^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.000Z$)");
    const std::set<std::string> dateKeys = {"start_date", "due_date", "issue_date",
                                            "date",       "due_at",   "end_date"};
    const std::set<std::string> instantKeys = {"created_at", "done_at", "started_at", "updated_at"};
    for (const auto& [name, expected] : keys) {
        const auto& records = byCollection[name];
        if (records.size() < 3)
            report(__FILE__, __LINE__, name + ": only " + std::to_string(records.size()));
        for (const auto& rec : records) {
            std::vector<std::string> got;
            for (auto& [k, v] : rec.items()) {
                got.push_back(k);
                if (v.is_string() && dateKeys.count(k) &&
                    !std::regex_match(v.get<std::string>(), date))
                    report(__FILE__, __LINE__, name + "." + k + " = " + v.dump());
                if (v.is_string() && instantKeys.count(k) &&
                    !std::regex_match(v.get<std::string>(), instant))
                    report(__FILE__, __LINE__, name + "." + k + " = " + v.dump());
                if (k.size() > 5 && k.substr(k.size() - 5) == "_uuid" && !v.is_null() &&
                    !std::regex_match(v.get<std::string>(), uuidV4))
                    report(__FILE__, __LINE__, name + "." + k + " = " + v.dump());
            }
            if (got != expected) report(__FILE__, __LINE__, name + " keys: " + rec.dump());
            CHECK(std::regex_match(rec["uuid"].get<std::string>(), uuidV4));
        }
    }
    auto values = [&](const std::string& name, const char* key) {
        std::set<std::string> out;
        for (const auto& r : byCollection[name]) out.insert(r[key].get<std::string>());
        return out;
    };
    CHECK_EQ(values("projects", "budget_type"),
             (std::set<std::string>{"fixed", "hourly", "retainer"}));
    CHECK_EQ(values("tasks", "status"),
             (std::set<std::string>{"todo", "doing", "blocked", "done"}));
    CHECK_EQ(values("invoices", "status"),
             (std::set<std::string>{"draft", "sent", "partial", "paid", "overdue", "voided"}));
    CHECK(byCollection["projects"].size() >= 5);

    // Every paid invoice is covered exactly by its payments (transfers included); the partial one
    // is not; the transfer's two records cancel out.
    std::map<std::string, int64_t> paidTo;
    std::map<std::string, int64_t> groups;
    for (const auto& p : byCollection["payment_records"]) {
        if (!p["invoice_uuid"].is_null()) paidTo[p["invoice_uuid"]] += p["amount"].get<int64_t>();
        if (!p["transfer_group_uuid"].is_null())
            groups[p["transfer_group_uuid"]] += p["amount"].get<int64_t>();
    }
    CHECK_EQ(groups.size(), size_t(1));
    for (const auto& [g, sum] : groups) CHECK_EQ(sum, int64_t(0));
    for (const auto& inv : byCollection["invoices"]) {
        int64_t subtotal = 0;
        for (const auto& l : inv["items"])
            subtotal += l["qty"].get<int64_t>() * l["unit_price"].get<int64_t>();
        const int64_t base = subtotal - inv["discount"].get<int64_t>();
        const int64_t total = base + base * inv["tax_percent"].get<int64_t>() / 100;
        const auto status = inv["status"].get<std::string>();
        const int64_t paid = paidTo[inv["uuid"]];
        if (status == "paid") CHECK_EQ(paid, total);
        if (status == "partial") CHECK(paid > 0 && paid < total);
    }
}

int main(int argc, char** argv) {
    zs::setLogSink([](const std::string&) {});
    return zt::runAll(argc, argv);
}
