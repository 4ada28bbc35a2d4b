/*
 * Checks how a project's terms become a reusable template, how templates are named, replaced and
 * sorted, and how one is summed up in a line of text. Each test gets a fresh store and a clock
 * that moves only when told to, so creation times can be compared exactly. Templates go in through
 * saveFromProject() and are read back through the repository, which shows what was really stored.
 * The language and the number locale are shared by the whole process, so they are set before the
 * tests that depend on them.
 */
#include "repos/project_templates.h"
#include "repos/repos.h"
#include "test_support.h"
#include "utils/formats.h"
#include "utils/localization.h"

#include <QStandardPaths>
#include <QTest>

#include <memory>

namespace {

const qint64 kNow = QDateTime(QDate(2025, 6, 1), QTime(9, 0)).toMSecsSinceEpoch();

// The amounts all differ from each other in the terms test (10, 500, 30, 40, 50), so a value
// copied into the wrong field shows up. The uuid is the same on each call; only the rate varies.
Project project(qint64 rate) {
    Project p(QStringLiteral("00000000-0000-4000-8000-000000000001"));
    p.title = QStringLiteral("Site");
    p.clientUuid = QStringLiteral("00000000-0000-4000-8000-000000000002");
    p.description = QStringLiteral("desc");
    p.status = ProjectStatus::review;
    p.budgetType = BudgetType::hourly;
    p.budgetAmount = 10;
    p.hourlyRate = rate;
    p.monthlyFee = 30;
    p.scope = QStringLiteral("scope");
    p.revisionsIncluded = 3;
    p.extraRevisionFee = 40;
    p.prepaymentPercent = 50;
    p.startDate = QDateTime(QDate(2025, 1, 1), QTime(0, 0));
    return p;
}

QStringList names() {
    QStringList out;
    for (const ProjectTemplate& t :
         ProjectTemplates::sortedByName(*projectTemplatesRepoProvider().items()))
        out << t.name;
    return out;
}

}  // namespace

class TestProjectTemplates : public QObject {
    Q_OBJECT

private slots:
    // Test mode keeps standard paths away from the user's own data. The fixed number locale makes
    // grouping such as 500,000 independent of the machine; cleanupTestCase() lifts it again.
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        Formats::setNumberLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void cleanupTestCase() { Formats::setNumberLocale(std::nullopt); }
    void init() {
        store_ = std::make_unique<TempStore>();
        clock_ = std::make_unique<FakeClock>(kNow);
        Localization::instance().setLanguage(QStringLiteral("en"));
    }
    // The repositories are reset while the store and the clock still exist; those two then go in
    // the reverse order of init().
    void cleanup() {
        Repos::resetAll();
        clock_.reset();
        store_.reset();
    }

    void takesTheTermsOnly() {
        auto& repo = projectTemplatesRepoProvider();
        const auto t =
            ProjectTemplates::saveFromProject(repo, project(500), QStringLiteral("  Web  "));
        QVERIFY(t);
        QCOMPARE(t->name, QStringLiteral("Web"));
        QCOMPARE(t->description, QStringLiteral("desc"));
        QCOMPARE(t->budgetType, BudgetType::hourly);
        QCOMPARE(t->budgetAmount, 10);
        QCOMPARE(t->hourlyRate, 500);
        QCOMPARE(t->monthlyFee, 30);
        QCOMPARE(t->scope, QStringLiteral("scope"));
        QCOMPARE(t->revisionsIncluded, 3);
        QCOMPARE(t->extraRevisionFee, 40);
        QCOMPARE(t->prepaymentPercent, 50);
        QCOMPARE(t->createdAt, QDateTime::fromMSecsSinceEpoch(kNow));
        // The template gets a uuid of its own. The rate of 0 doesn't matter here, as the project's
        // uuid is fixed.
        QVERIFY(t->uuid != project(0).uuid);
        QCOMPARE(*repo.byUuid(t->uuid), *t);
    }

    void sameNameReplaces() {
        auto& repo = projectTemplatesRepoProvider();
        const auto first =
            ProjectTemplates::saveFromProject(repo, project(500), QStringLiteral("Web"));
        // One minute passes so that the creation time of the replacement differs from the first
        // one.
        clock_->advance(60'000);
        // The name is trimmed before it is compared, so " Web" finds "Web". The replacement keeps
        // the uuid, but takes the new rate and the new creation time.
        const auto second =
            ProjectTemplates::saveFromProject(repo, project(900), QStringLiteral(" Web"));
        QCOMPARE(second->uuid, first->uuid);
        QCOMPARE(repo.count(), 1);
        QCOMPARE(repo.byUuid(first->uuid)->hourlyRate, 900);
        QCOMPARE(repo.byUuid(first->uuid)->createdAt,
                 QDateTime::fromMSecsSinceEpoch(kNow + 60'000));
        // Letter case counts: a second template.
        const auto third =
            ProjectTemplates::saveFromProject(repo, project(1), QStringLiteral("web"));
        QVERIFY(third->uuid != first->uuid);
        QCOMPARE(repo.count(), 2);
        ProjectTemplates::saveFromProject(repo, project(1), QStringLiteral("Apps"));
        // Capitals sort before small letters, so "Web" precedes "web".
        QCOMPARE(names(), (QStringList{"Apps", "Web", "web"}));  // ordinal order
    }

    void blankNameSavesNothing() {
        auto& repo = projectTemplatesRepoProvider();
        // Trimming leaves nothing of this name, and the empty result tells the caller that no
        // template was made.
        QVERIFY(!ProjectTemplates::saveFromProject(repo, project(1), QStringLiteral("  \t")));
        QCOMPARE(repo.count(), 0);
    }

    // Only the uuid and the name are given, so the other terms fall back to their defaults, which
    // are not zero for these two.
    void readDefaults() {
        const ProjectTemplate t = ProjectTemplate::fromMap(
            Json::parse(R"({"uuid":"00000000-0000-4000-8000-000000000009","name":"x"})"));
        QCOMPARE(t.revisionsIncluded, 2);
        QCOMPARE(t.prepaymentPercent, 30);
    }

    void summary_data() {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("expected");  // {type} {toman} {h} {rev}: the language's texts
        QTest::newRow("fa hourly") << "fa" << int(BudgetType::hourly)
                                   << QStringLiteral("\u200F{type}\u200F، ۵۰۰,۰۰۰ {toman}/{h}\u200F، ۳ {rev}");
        QTest::newRow("en hourly") << "en" << int(BudgetType::hourly)
                                   << QStringLiteral("{type} · 500,000 {toman}/{h} · 3 {rev}");
        QTest::newRow("en fixed") << "en" << int(BudgetType::fixed)
                                  << QStringLiteral("{type} · 12,000,000 {toman} · 3 {rev}");
        // A retainer shows no revisions, although the template below has 3.
        QTest::newRow("en retainer")
            << "en" << int(BudgetType::retainer) << QStringLiteral("{type} · 7,000 {toman}");
    }
    void summary() {
        QFETCH(QString, lang);
        QFETCH(int, type);
        QFETCH(QString, expected);
        Localization::instance().setLanguage(lang);
        ProjectTemplate t(QStringLiteral("00000000-0000-4000-8000-000000000009"));
        t.budgetType = BudgetType(type);
        // Three different amounts, so the text shows which one was used: the budget for fixed, the
        // rate for hourly, the monthly fee for retainer.
        t.budgetAmount = 12'000'000;
        t.hourlyRate = 500'000;
        t.monthlyFee = 7'000;
        t.revisionsIncluded = 3;
        // The placeholders are filled after the language is set, because tr_() answers in the
        // current language. The test thus fixes the order and the separators, not the wording.
        expected.replace("{type}", tr_(ProjectTemplates::budgetTypeKey(t.budgetType)))
            .replace("{toman}", tr_("common.toman"))
            .replace("{h}", tr_("common.hour_short"))
            .replace("{rev}", tr_("projects.revisions_included"));
        QCOMPARE(ProjectTemplates::summary(t), expected);
        // The row's own language covers just one set of texts, so the keys are looked up in all
        // four languages here.
        for (const QString l : {"fa", "en", "tr", "fr"})
            for (const char* key : {"projects.budget_fixed", "projects.budget_hourly",
                                    "projects.budget_retainer", "projects.revisions_included"})
                QVERIFY(Localization::instance().has(l, QString::fromLatin1(key)));
    }

private:
    std::unique_ptr<TempStore> store_;
    std::unique_ptr<FakeClock> clock_;
};

QTEST_GUILESS_MAIN(TestProjectTemplates)
#include "tst_project_templates.moc"
