/*
 * Runs an import from picked file to written records, and its undo. Loading a file or changing the
 * format, a column or the rate leads to replan(), which parses and plans on a pool thread;
 * finishPlan() takes the result back on the model's thread. confirm() checks that the plan still
 * matches the records, replans if not, and then apply() starts the coroutine that writes it. The
 * written batch is kept in one static slot shared by all ImportUndo objects, so whichever page
 * offers the toast can take the latest import back.
 */
#include "import_sheet_model.h"

#include "utils/digits.h"
#include "utils/file_dialogs.h"
#include "utils/formats.h"
#include "utils/localization.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QPromise>
#include <QThreadPool>

#include <memory>

using namespace Import;

namespace {

// Larger files are refused before they are read: a million rows is far beyond any tracker's export.
constexpr qint64 kMaxFileBytes = 256LL * 1024 * 1024;

QString count(const char* key, qint64 n) {
    return tr_(QString::fromLatin1(key), {{QStringLiteral("count"), Formats::number(n)}});
}

// Holds the one batch that can be undone, outside any object, so it survives the closing of the
// sheet that wrote it. It is empty until an import succeeds and again once an undo has started.
std::optional<Batch>& lastBatch() {
    static std::optional<Batch> b;
    return b;
}

}  // namespace

ImportSheetModel::ImportSheetModel(QObject* parent) : QObject(parent) {
    // Each keystroke in the rate field restarts this timer, so a plan is made only after 250 ms
    // without typing.
    rateDebounce_.setSingleShot(true);
    rateDebounce_.setInterval(250);
    connect(&rateDebounce_, &QTimer::timeout, this, &ImportSheetModel::replan);
    // The worker reports in thousandths, the range set in replan(): a value of 250 becomes a
    // progress of 0.25.
    connect(&watcher_, &QFutureWatcher<Outcome>::progressValueChanged, this, [this](int v) {
        progress_ = double(v) / 1000.0;
        emit changed();
    });
    connect(&watcher_, &QFutureWatcher<Outcome>::finished, this, &ImportSheetModel::finishPlan);
    // The translated texts are composed in the getters, so announcing a change is enough to have
    // them read again; no new plan is needed.
    connect(&Localization::instance(), &Localization::languageChanged, this,
            &ImportSheetModel::changed);
}

ImportSheetModel::~ImportSheetModel() {
    // Disconnected before cancelling, so that the cancelled future cannot call back into a model
    // that is being destroyed.
    watcher_.disconnect(this);
    watcher_.future().cancel();
    // A worker still running only reads its own copies and ends at its next progress report.
}

QStringList ImportSheetModel::formatLabels() const {
    QStringList out;
    for (int i = 0; i < kFormatCount; ++i)
        out << tr_(QStringLiteral("import.format_") + formatName(Format(i)));
    return out;
}

void ImportSheetModel::setFormatIndex(int index) {
    // Picking the format already shown still counts while it was only detected, because the pick
    // pins it against later detection. Once pinned, the same index does nothing.
    if (index < 0 || index >= kFormatCount || (formatChosen_ && index == int(format_))) return;
    formatChosen_ = true;
    format_ = Format(index);
    // The old column mapping belonged to the previous format; clearing it makes the worker derive
    // one for the new format.
    mapping_.reset();
    replan();
}

void ImportSheetModel::setTomanRate(const QString& text) {
    if (text == tomanText_) return;
    tomanText_ = text;
    emit changed();
    // Text that is not a valid rate also leads to a new plan, made without a rate;
    // tomanRateError() then keeps ready() false until the text is corrected or emptied.
    if (hasFile()) rateDebounce_.start();
}

// Gives no value both for a blank field, which is allowed, and for text that does not parse or is
// not above zero. tomanRateError() tells the two apart by testing for blank first.
std::optional<Decimal> ImportSheetModel::toman() const {
    if (tomanText_.trimmed().isEmpty()) return std::nullopt;
    const auto d = Decimal::parse(tomanText_);
    if (!d || d->units <= 0) return std::nullopt;
    return d;
}

QString ImportSheetModel::tomanRateError() const {
    if (tomanText_.trimmed().isEmpty() || toman()) return {};
    return tr_(QStringLiteral("import.error_toman_rate"));
}

// A file problem comes first, then the plan's own problem, then the message for a plan with
// nothing to create. That last one waits until busy_ is false, so it does not flash up over an old
// plan during replanning.
QString ImportSheetModel::problem() const {
    if (!fileProblem_.isEmpty()) return tr_(fileProblem_);
    if (plan_ && !plan_->problem.isEmpty()) return tr_(plan_->problem);
    if (plan_ && !busy_ && plan_->isEmpty()) return tr_(QStringLiteral("import.error_nothing"));
    return {};
}

// The single gate for writing, used by confirm() and finishPlan(). After a successful import
// applying_ remains true, which keeps this false.
bool ImportSheetModel::ready() const {
    return plan_ && !busy_ && !applying_ && fileProblem_.isEmpty() && plan_->problem.isEmpty() &&
           !plan_->isEmpty() && tomanRateError().isEmpty();
}

QVariantList ImportSheetModel::summary() const {
    QVariantList out;
    if (!plan_ || !plan_->problem.isEmpty()) return out;
    const std::pair<const char*, const NameCount*> kinds[] = {{"import.clients", &plan_->clients},
                                                              {"import.projects", &plan_->projects},
                                                              {"import.tasks", &plan_->tasks}};
    for (const auto& [key, n] : kinds)
        out << QVariantMap{{QStringLiteral("label"), tr_(QString::fromLatin1(key))},
                           {QStringLiteral("created"), count("import.created", n->created)},
                           {QStringLiteral("existing"), count("import.existing", n->existing)}};
    return out;
}

QString ImportSheetModel::entriesText() const {
    if (!plan_ || !plan_->problem.isEmpty()) return {};
    return count("import.entries", plan_->timeEntries);
}

QString ImportSheetModel::totalTimeText() const {
    if (!plan_ || !plan_->problem.isEmpty()) return {};
    return tr_(QStringLiteral("import.total_time"),
               {{QStringLiteral("time"), Formats::duration(plan_->totalSeconds)},
                {QStringLiteral("billable"), Formats::duration(plan_->billableSeconds)}});
}

QString ImportSheetModel::amountText() const {
    if (!plan_ || !plan_->problem.isEmpty() || plan_->billableAmount <= 0) return {};
    return tr_(QStringLiteral("import.amount"),
               {{QStringLiteral("amount"), Formats::money(plan_->billableAmount)}});
}

QString ImportSheetModel::existingText() const {
    if (!plan_ || plan_->existingNames.isEmpty()) return {};
    // At most eight names are listed: with ten existing names the text holds the first eight and
    // an ellipsis.
    constexpr int kShown = 8;
    QStringList names = plan_->existingNames.mid(0, kShown);
    if (plan_->existingNames.size() > kShown) names << QStringLiteral("…");
    return tr_(QStringLiteral("import.existing_names"),
               {{QStringLiteral("names"),
                 names.join(Formats::isFa() ? QStringLiteral("، ") : QStringLiteral(", "))}});
}

QString ImportSheetModel::badRowsTitle() const {
    return count("import.bad_rows", badRowCount());
}

QVariantList ImportSheetModel::badRows() const {
    QVariantList out;
    if (!plan_) return out;
    const int n = qMin(int(plan_->badRows.size()), kShownBadRows);
    for (int i = 0; i < n; ++i) {
        const BadRow& b = plan_->badRows[std::size_t(i)];
        QStringList parts = {
            tr_(QStringLiteral("import.line"), {{QStringLiteral("line"), Formats::number(b.line)}}),
            tr_(b.reason)};
        if (!b.value.isEmpty()) parts << b.value.simplified();
        out << QVariantMap{{QStringLiteral("line"), b.line},
                           {QStringLiteral("text"), Formats::join(parts)}};
    }
    return out;
}

QVariantList ImportSheetModel::mappingRows() const {
    QVariantList out;
    if (!mapping_) return out;
    for (int f = 0; f < kFieldCount; ++f)
        out << QVariantMap{
            {QStringLiteral("field"), f},
            {QStringLiteral("label"), tr_(QStringLiteral("import.field_") + fieldName(Field(f)))},
            {QStringLiteral("column"), (*mapping_)[Field(f)]}};
    return out;
}

// The first option is -1 for no column, so a column's position in this list is its index plus one:
// a header of three gives -1, 0, 1, 2.
QVariantList ImportSheetModel::columnOptions() const {
    QVariantList out;
    out << -1;
    for (int i = 0; i < header_.size(); ++i) out << i;
    return out;
}

void ImportSheetModel::chooseFile() {
    // The model is passed as a parameter rather than captured: parameters are copied into the
    // coroutine frame, while captures would vanish with the temporary lambda at the first
    // suspension. The QPointer shows whether the model still exists when the dialog returns.
    [](QPointer<ImportSheetModel> self) -> QCoro::Task<> {
        std::optional<QString> path;
        try {
            path = co_await fileDialogsProvider().chooseOpenFile();
        } catch (const std::exception&) {
            if (self) emit self->failed(tr_(QStringLiteral("common.error_failed")));
            co_return;
        }
        if (self && path) self->loadFile(*path);
    }(this);
}

// Forgets everything learned from the previous file, including a chosen format, so the new header
// is detected afresh. The toman rate is kept, since it does not depend on the file.
void ImportSheetModel::loadFile(const QString& path) {
    QFile f(path);
    fileName_ = QFileInfo(path).fileName();
    fileProblem_.clear();
    bytes_ = QByteArray();
    header_.clear();
    mapping_.reset();
    formatChosen_ = false;
    plan_.reset();
    if (f.size() > kMaxFileBytes) {
        fileProblem_ = QStringLiteral("import.error_too_large");
    } else if (!f.open(QIODevice::ReadOnly)) {
        fileProblem_ = QStringLiteral("import.error_open");
    } else {
        bytes_ = f.readAll();
        // hasFile() tests for null, not for empty. An empty file can read as a null array, so it
        // is replaced with an empty non-null one and still reaches planning.
        if (bytes_.isNull()) bytes_ = QByteArray("");
    }
    if (!fileProblem_.isEmpty()) {
        emit changed();
        return;
    }
    replan();
}

void ImportSheetModel::setColumn(int field, int column) {
    // Column -1 is accepted and clears the field; with three header columns the valid values are
    // -1 to 2.
    if (!mapping_ || field < 0 || field >= kFieldCount || column < -1 || column >= header_.size())
        return;
    Import::Mapping m = *mapping_;
    m[Field(field)] = column;
    if (m == *mapping_) return;
    mapping_ = m;
    replan();
}

void ImportSheetModel::replan() {
    // A pending rate change is covered by this run, which reads the current text below, so the
    // timer would only repeat the work.
    rateDebounce_.stop();
    if (!hasFile()) return;
    watcher_.future().cancel();
    busy_ = true;
    progress_ = 0;
    emit changed();

    // Everything the worker needs is copied here, on the model's thread, including the existing
    // records. The worker then never touches the members, which may change or disappear while it
    // runs.
    const QByteArray bytes = bytes_;
    const std::optional<Format> format = formatChosen_ ? std::optional(format_) : std::nullopt;
    const std::optional<Mapping> mapping = mapping_;
    const std::optional<Decimal> rate = toman();
    const Existing existing = Existing::current();
    // QPromise cannot be copied, so it is shared between this function, which starts it, and the
    // task, which finishes it.
    auto promise = std::make_shared<QPromise<Outcome>>();
    watcher_.setFuture(promise->future());
    promise->start();
    promise->setProgressRange(0, 1000);
    QThreadPool::globalInstance()->start([promise, bytes, format, mapping, rate, existing] {
        Outcome out;
        const CsvTable table = CsvTable::parse(bytes);
        out.header = table.header;
        // A chosen format or mapping wins; otherwise the format comes from the header and the
        // mapping from that format.
        out.detected = format.value_or(detectFormat(table.header));
        out.mapping = mapping.value_or(mappingFor(out.detected, table.header));
        Settings s{out.detected, out.mapping, rate};
        out.plan = buildPlan(table, s, existing, [&](int done, int total) {
            // Widened before multiplying, because done * 1000 would overflow an int beyond about
            // 2.1 million rows. For 300 of 1200 rows this reports 250.
            if (total > 0) promise->setProgressValue(int(qint64(done) * 1000 / total));
            // Returning false tells buildPlan that the result is no longer wanted, after a newer
            // replan() or the model's destruction.
            return !promise->isCanceled();
        });
        promise->addResult(std::move(out));
        promise->finish();
    });
}

void ImportSheetModel::finishPlan() {
    const QFuture<Outcome> f = watcher_.future();
    if (f.isCanceled() || f.resultCount() == 0) return;  // a newer plan is on its way
    Outcome out = f.result();
    // The detected format and mapping become the model's state, so the sheet can show them and a
    // later column change starts from them.
    header_ = out.header;
    format_ = out.detected;
    mapping_ = out.mapping;
    plan_ = std::move(out.plan);
    busy_ = false;
    progress_ = 1;
    emit changed();
    // Set by confirm() when it had to plan again. The flag is cleared first so one confirmation
    // leads to one write at most, and ready() is asked again because the new plan may have a
    // problem or nothing left to create.
    if (applyWhenPlanned_) {
        applyWhenPlanned_ = false;
        if (ready()) apply();
    }
}

void ImportSheetModel::confirm() {
    if (!ready()) return;
    // The records changed since the plan was made (a sync, another screen): match again first.
    if (!isCurrent(*plan_)) {
        applyWhenPlanned_ = true;
        replan();
        return;
    }
    apply();
}

void ImportSheetModel::apply() {
    applying_ = true;
    busy_ = true;
    progress_ = 0;
    emit changed();
    // The coroutine gets its own shared copy of the plan, which stays valid if this model is
    // destroyed during the writing.
    runApply(std::make_shared<const Import::Plan>(*plan_));
}

QCoro::Task<void> ImportSheetModel::runApply(std::shared_ptr<const Import::Plan> plan) {
    QPointer<ImportSheetModel> self(this);
    std::optional<Batch> written;
    std::function<void(int, int)> onProgress = [self](int done, int total) {
        if (!self || total <= 0) return;
        self->progress_ = double(done) / double(total);
        emit self->changed();
    };
    try {
        // The writes go on if the sheet closes meanwhile. Built
        // outside the co_await: g++ 12 destroys a capturing lambda of a co_await expression
        // twice.
        auto steps = Import::applyInSteps(plan, std::move(onProgress));
        written = co_await std::move(steps);
        // Stored before any message goes out, so a toast that offers the undo finds its batch
        // already there.
        ImportUndo::remember(*written);
    } catch (const std::exception&) {
    }
    // Closed meanwhile: the page that opened the sheet offers the undo instead.
    if (written && (!self || self->sheetClosed_))
        ImportUndo::offer(count("import.done", qint64(written->entries.size())));
    if (!self) co_return;
    busy_ = false;
    if (written) {
        progress_ = 1;
        emit changed();
        emit applied(count("import.done", qint64(written->entries.size())));
    } else {
        // Nothing was recorded as written, so the mark is lifted and the same plan can be
        // confirmed again.
        applying_ = false;
        emit changed();
        emit failed(tr_(QStringLiteral("common.error_failed")));
    }
    // After success the mark stays: the same plan is never written twice.
}

namespace {
QList<ImportUndo*>& liveUndos() {
    static QList<ImportUndo*> all;
    return all;
}
}  // namespace

ImportUndo::ImportUndo(QObject* parent) : QObject(parent) {
    liveUndos() << this;
}

ImportUndo::~ImportUndo() {
    liveUndos().removeAll(this);
}

void ImportUndo::offer(const QString& message) {
    // Loops over a copy, so a slot that creates another ImportUndo does not alter the list being
    // walked.
    for (ImportUndo* u : QList<ImportUndo*>(liveUndos())) emit u->offered(message);
}

// Replaces the batch of any earlier import, so only the latest one can be taken back.
void ImportUndo::remember(const Batch& batch) {
    lastBatch() = batch;
}

bool ImportUndo::undo() {
    auto& b = lastBatch();
    if (!b || busy_) return false;
    // Taken at once: the one undo cannot run twice.
    auto taken = std::make_shared<const Batch>(std::move(*b));
    // Moving the batch out leaves the optional engaged, so it has to be emptied explicitly. As the
    // slot is cleared before the work starts, a failed undo cannot be started again.
    b.reset();
    busy_ = true;
    progress_ = 0;
    emit changed();
    run(std::move(taken));
    return true;
}

QCoro::Task<void> ImportUndo::run(std::shared_ptr<const Batch> batch) {
    QPointer<ImportUndo> self(this);
    std::function<void(int, int)> onProgress = [self](int done, int total) {
        if (!self || total <= 0) return;
        self->progress_ = double(done) / double(total);
        emit self->changed();
    };
    bool ok = true;
    try {
        // Built outside the co_await (g++ 12 and capturing lambdas there).
        auto steps = Batch::undoInSteps(std::move(batch), std::move(onProgress));
        co_await std::move(steps);
    } catch (const std::exception&) {
        ok = false;
    }
    // The removal does not depend on this object; if the page is gone, only the reporting is
    // skipped.
    if (!self) co_return;
    busy_ = false;
    // After a failure the bar stays where it stopped instead of jumping to full.
    progress_ = ok ? 1 : progress_;
    emit changed();
    emit finished(ok);
}
