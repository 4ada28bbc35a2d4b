#pragma once

#include <QObject>
#include <QQmlEngine>

class StorageInfoState;

// The storage card's view of the server's usage report: watched while the card exists, the
// texts ready to show, the bar's share and whether it is drawn as nearly full.
class StorageUsage : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool failed READ failed NOTIFY changed)
    Q_PROPERTY(bool ready READ ready NOTIFY changed)
    Q_PROPERTY(bool unlimited READ unlimited NOTIFY changed)
    Q_PROPERTY(QString usedText READ usedText NOTIFY changed)
    Q_PROPERTY(QString hint READ hint NOTIFY changed)
    Q_PROPERTY(double ratio READ ratio NOTIFY changed)
    Q_PROPERTY(bool nearlyFull READ nearlyFull NOTIFY changed)

public:
    explicit StorageUsage(QObject* parent = nullptr);
    explicit StorageUsage(StorageInfoState& state, QObject* parent = nullptr);
    ~StorageUsage() override;

    bool loading() const;
    bool failed() const;
    bool ready() const;
    bool unlimited() const;
    QString usedText() const;
    QString hint() const;
    double ratio() const;  // 0 … 1
    bool nearlyFull() const;

    // Past the cache: the refresh button.
    Q_INVOKABLE void refresh();
    // From the cache when it is fresh: the tab was shown again.
    Q_INVOKABLE void reload();

    // A size as the card shows it: the human size, Persian digits in Persian.
    static QString size(qint64 bytes);

signals:
    void changed();

private:
    StorageInfoState& state_;
};
