#pragma once

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <nlohmann/json.hpp>

// Resolves dotted translation keys from one JSON file per language and remembers the chosen
// language across runs (in the machine's settings, not in the store). fa is the start and
// fallback language.
class Localization : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY languageChanged)
    Q_PROPERTY(bool rtl READ isRtl NOTIFY languageChanged)

public:
    struct Language {
        QString code;
        QString displayName;
    };

    static const QString kFallback;
    static const QList<Language>& supported();  // fa, en, tr, fr
    static QStringList appLocales();

    explicit Localization(QString translationsDir = QStringLiteral(":/translations"),
                          QObject* parent = nullptr);

    static Localization& instance();  // the service of the running program
    static void setInstance(Localization* service);

    void init();  // loads the remembered language (fa when none or unsupported)

    QString language() const { return language_; }
    void setLanguage(const QString& code);
    bool isRtl() const { return language_ == QStringLiteral("fa"); }
    bool isFa() const { return language_ == QStringLiteral("fa"); }

    Q_INVOKABLE QString t(const QString& key, const QVariantMap& args = {}) const;
    bool has(const QString& language, const QString& key) const;
    QStringList keys(const QString& language) const;  // flattened, dotted

signals:
    void languageChanged();

private:
    const QHash<QString, QString>& table(const QString& language) const;

    QString dir_;
    QString language_ = kFallback;
    mutable QHash<QString, QHash<QString, QString>> tables_;
};

// Short form for C++ callers.
inline QString tr_(const QString& key, const QVariantMap& args = {}) {
    return Localization::instance().t(key, args);
}
