#pragma once

#include "export/csv_kit.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QQuickItem>
#include <QVariantList>

class SnackHost;

// Saving exports where the user chooses, with the toast that says how it went.
class Exports : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit Exports(SnackHost& snacks, QObject* parent = nullptr);
    static Exports* create(QQmlEngine*, QJSEngine*);

    // The CSV export of a screen: the toast host is taken first, so the toast still shows when
    // the screen has gone by the time the dialog closes. Sections are
    // [{ title, headers: [...], rows: [[...], ...], emptyText }].
    Q_INVOKABLE void exportCsv(QQuickItem* context, const QString& fileName,
                               const QVariantList& sections, bool forSheets = false);
    QCoro::Task<void> exportCsv(QQuickItem* context, QString fileName, QList<CsvSection> sections,
                                CsvStyle style = {});

    // The CSV style a chosen format asks for: "csv" for reading, "csv_sheet" for spreadsheets;
    // none for any other format.
    static std::optional<CsvStyle> csvStyleFor(const QString& format);

    static QList<CsvSection> sectionsFromVariant(const QVariantList& sections);

signals:
    // "saved", "cancelled" or "failed", once per export.
    void csvExportFinished(const QString& outcome);

private:
    SnackHost& snacks_;
};
