#pragma once

#include "import/import_plan.h"

#include <QFutureWatcher>
#include <QObject>
#include <QQmlEngine>
#include <QTimer>
#include <QVariantList>

#include <optional>

// The import sheet's state: the picked file, its format (detected from the header, changeable),
// the column of each field for a plain CSV, the toman rate, and the plan of what the import would
// create, made on a worker thread with progress. Nothing is written until confirm().
class ImportSheetModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString fileName READ fileName NOTIFY changed)
    Q_PROPERTY(bool hasFile READ hasFile NOTIFY changed)
    Q_PROPERTY(QStringList formatLabels READ formatLabels NOTIFY changed)
    Q_PROPERTY(int formatIndex READ formatIndex WRITE setFormatIndex NOTIFY changed)
    Q_PROPERTY(QString tomanRate READ tomanRate WRITE setTomanRate NOTIFY changed)
    Q_PROPERTY(QString tomanRateError READ tomanRateError NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(QString problem READ problem NOTIFY changed)
    Q_PROPERTY(bool ready READ ready NOTIFY changed)
    Q_PROPERTY(QVariantList summary READ summary NOTIFY changed)
    Q_PROPERTY(QString entriesText READ entriesText NOTIFY changed)
    Q_PROPERTY(QString totalTimeText READ totalTimeText NOTIFY changed)
    Q_PROPERTY(QString amountText READ amountText NOTIFY changed)
    Q_PROPERTY(QString existingText READ existingText NOTIFY changed)
    Q_PROPERTY(bool rateHint READ rateHint NOTIFY changed)
    Q_PROPERTY(int badRowCount READ badRowCount NOTIFY changed)
    Q_PROPERTY(QString badRowsTitle READ badRowsTitle NOTIFY changed)
    Q_PROPERTY(QVariantList badRows READ badRows NOTIFY changed)
    Q_PROPERTY(bool mappingVisible READ mappingVisible NOTIFY changed)
    Q_PROPERTY(QVariantList mappingRows READ mappingRows NOTIFY changed)
    Q_PROPERTY(QVariantList columnOptions READ columnOptions NOTIFY changed)
    Q_PROPERTY(QStringList columns READ columns NOTIFY changed)

public:
    // Rows of bad lines the sheet lists; the count says how many there are in all.
    static constexpr int kShownBadRows = 100;

    explicit ImportSheetModel(QObject* parent = nullptr);
    ~ImportSheetModel() override;

    QString fileName() const { return fileName_; }
    bool hasFile() const { return !bytes_.isNull(); }
    QStringList formatLabels() const;
    int formatIndex() const { return int(format_); }
    void setFormatIndex(int index);
    QString tomanRate() const { return tomanText_; }
    void setTomanRate(const QString& text);
    QString tomanRateError() const;
    bool busy() const { return busy_; }
    double progress() const { return progress_; }
    QString problem() const;
    bool ready() const;
    QVariantList summary() const;
    QString entriesText() const;
    QString totalTimeText() const;
    QString amountText() const;
    QString existingText() const;
    bool rateHint() const { return plan_ && plan_->ratesWithoutToman; }
    int badRowCount() const { return plan_ ? int(plan_->badRows.size()) : 0; }
    QString badRowsTitle() const;
    QVariantList badRows() const;
    bool mappingVisible() const { return hasFile() && format_ == Import::Format::Mapped; }
    QVariantList mappingRows() const;
    QVariantList columnOptions() const;
    QStringList columns() const { return header_; }

    // The operating system's open dialog, then loadFile.
    Q_INVOKABLE void chooseFile();
    Q_INVOKABLE void loadFile(const QString& path);
    // column -1: none.
    Q_INVOKABLE void setColumn(int field, int column);
    Q_INVOKABLE void confirm();
    // Set by the sheet: once closed, a finished import's toast comes from ImportUndo instead.
    Q_INVOKABLE void sheetClosed() { sheetClosed_ = true; }

    // The plan as it stands (tests).
    const std::optional<Import::Plan>& plan() const { return plan_; }

signals:
    void changed();
    // The import is written; the message says how much.
    void applied(const QString& message);
    void failed(const QString& message);

private:
    struct Outcome {
        QStringList header;
        Import::Format detected = Import::Format::Mapped;
        Import::Mapping mapping;
        Import::Plan plan;
    };

    void replan();
    void finishPlan();
    void apply();
    QCoro::Task<void> runApply(std::shared_ptr<const Import::Plan> plan);
    std::optional<Import::Decimal> toman() const;

    QString fileName_;
    QByteArray bytes_;
    QString fileProblem_;
    QStringList header_;
    Import::Format format_ = Import::Format::Mapped;
    bool formatChosen_ = false;  // false: the header decides
    std::optional<Import::Mapping> mapping_;
    QString tomanText_;
    bool busy_ = false;
    bool applying_ = false;
    bool applyWhenPlanned_ = false;
    bool sheetClosed_ = false;
    double progress_ = 0;
    std::optional<Import::Plan> plan_;
    QFutureWatcher<Outcome> watcher_;
    QTimer rateDebounce_;
};

// Takes back the latest import from its toast. Lives on the page that opened the sheet, which
// the sheet does not outlive.
class ImportUndo : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY changed)

public:
    static void remember(const Import::Batch& batch);
    // An import finished after its sheet had closed: every live ImportUndo offers its toast.
    static void offer(const QString& message);
    explicit ImportUndo(QObject* parent = nullptr);
    ~ImportUndo() override;
    // Starts removing every record of the latest import, in steps with the window drawing
    // between them; `finished(ok)` when done. False when there is none, or one is under way.
    Q_INVOKABLE bool undo();
    bool busy() const { return busy_; }
    double progress() const { return progress_; }

signals:
    void changed();
    void finished(bool ok);
    void offered(const QString& message);

private:
    QCoro::Task<void> run(std::shared_ptr<const Import::Batch> batch);
    bool busy_ = false;
    double progress_ = 0;
};
