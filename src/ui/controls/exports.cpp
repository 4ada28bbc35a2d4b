/*
 * Turns screen data into CSV text, asks where to save it and reports the outcome by toast and
 * signal. The QML overload converts its plain lists and starts the coroutine, which C++ callers
 * can also await directly.
 */
#include "exports.h"

#include "snack_host.h"
#include "ui_context.h"
#include "utils/file_dialogs.h"
#include "utils/localization.h"

#include <QPointer>

Exports::Exports(SnackHost& snacks, QObject* parent) : QObject(parent), snacks_(snacks) {}

Exports* Exports::create(QQmlEngine*, QJSEngine*) {
    Exports* one = &ui().exports();
    // The instance belongs to ui(); without this the QML engine could take ownership of the
    // singleton and delete it.
    QJSEngine::setObjectOwnership(one, QJSEngine::CppOwnership);
    return one;
}

QList<CsvSection> Exports::sectionsFromVariant(const QVariantList& sections) {
    QList<CsvSection> out;
    for (const QVariant& v : sections) {
        // Missing keys turn into empty strings and lists, so a section may leave out what it does
        // not need.
        const QVariantMap m = v.toMap();
        CsvSection s;
        s.title = m.value(QStringLiteral("title")).toString();
        s.headers = m.value(QStringLiteral("headers")).toStringList();
        for (const QVariant& row : m.value(QStringLiteral("rows")).toList())
            s.rows << row.toStringList();
        for (const QVariant& row : m.value(QStringLiteral("sheetRows")).toList())
            s.sheetRows << row.toStringList();
        const QVariant empty = m.value(QStringLiteral("emptyText"));
        // Assigned only when given, so an absent or null emptyText keeps the field's default,
        // while an empty string counts as given.
        if (empty.isValid() && !empty.isNull()) s.emptyText = empty.toString();
        out << s;
    }
    return out;
}

void Exports::exportCsv(QQuickItem* context, const QString& fileName, const QVariantList& sections,
                        bool forSheets) {
    // The task is not kept: the coroutine carries on by itself, and QML learns the result from
    // csvExportFinished.
    exportCsv(context, fileName, sectionsFromVariant(sections),
              forSheets ? CsvKit::sheetStyle() : CsvStyle{});
}

std::optional<CsvStyle> Exports::csvStyleFor(const QString& format) {
    if (format == QLatin1String("csv")) return CsvStyle{};
    if (format == QLatin1String("csv_sheet")) return CsvKit::sheetStyle();
    return std::nullopt;
}

// The arguments are taken by value because they must outlive the suspension at the file dialog.
QCoro::Task<void> Exports::exportCsv(QQuickItem* context, QString fileName,
                                     QList<CsvSection> sections, CsvStyle style) {
    QPointer<SnackTarget> host = snacks_.capture(context);
    // Keeps the JavaScript garbage collector from deleting the host while the dialog is open; the
    // deleteLater at the end releases it instead.
    if (host) QJSEngine::setObjectOwnership(host, QJSEngine::CppOwnership);
    QString outcome;
    try {
        // Encoded before the dialog opens, so a failure here ends the export without asking for a
        // path.
        const QString text = CsvKit::encode(sections, style);
        const std::optional<QString> path = co_await fileDialogsProvider().chooseSavePath(fileName);
        if (!path || path->isEmpty()) {
            outcome = QStringLiteral("cancelled");
        } else {
            CsvKit::save(text, *path);
            outcome = QStringLiteral("saved");
        }
    } catch (...) {
        // Any exception, from encoding, the dialog or the write, becomes "failed", so the toast
        // and signal below are still reached.
        outcome = QStringLiteral("failed");
    }
    // A cancelled export gets an empty key and therefore no toast, but the signal is still sent.
    const QString key = outcome == QLatin1String("saved")    ? QStringLiteral("reports.csv_saved")
                        : outcome == QLatin1String("failed") ? QStringLiteral("reports.csv_failed")
                                                             : QString();
    if (host && !key.isEmpty()) host->show(Localization::instance().t(key));
    if (host) host->deleteLater();
    emit csvExportFinished(outcome);
}
