/*
 * Serves translated texts from per-language JSON files flattened into hash tables. A lookup runs
 * from t() to table(), which reads a language's file on first use and keeps the result; a key
 * absent there is tried in the fallback table, and after that the key itself is returned. init()
 * and setLanguage() read and write the same "language" entry of QSettings. instance() hands out
 * the object given to setInstance(), or a local one made on demand.
 */
#include "utils/localization.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QSettings>

Q_LOGGING_CATEGORY(lcL10n, "zelvant.l10n")

using Json = nlohmann::ordered_json;

const QString Localization::kFallback = QStringLiteral("fa");

namespace {
Localization* gInstance = nullptr;

// Nested names are joined by dots: {"auth": {"wait": "x"}} gives "auth.wait" with the text "x".
// Arrays, numbers, booleans and nulls are skipped, so their keys count as missing later.
void flatten(const Json& node, const std::string& prefix, QHash<QString, QString>& out) {
    for (auto it = node.begin(); it != node.end(); ++it) {
        const std::string key = prefix.empty() ? it.key() : prefix + "." + it.key();
        if (it->is_object()) flatten(*it, key, out);
        else if (it->is_string()) out.insert(QString::fromStdString(key), QString::fromStdString(it->get<std::string>()));
    }
}
}  // namespace

const QList<Localization::Language>& Localization::supported() {
    static const QList<Language> list = {
        {QStringLiteral("fa"), QStringLiteral("فارسی")},
        {QStringLiteral("en"), QStringLiteral("English")},
        {QStringLiteral("tr"), QStringLiteral("Türkçe")},
        {QStringLiteral("fr"), QStringLiteral("Français")},
    };
    return list;
}

QStringList Localization::appLocales() {
    QStringList out;
    for (const auto& l : supported()) out << l.code;
    return out;
}

Localization::Localization(QString translationsDir, QObject* parent)
    : QObject(parent), dir_(std::move(translationsDir)) {}

Localization& Localization::instance() {
    // The local object does not pass through init(), so it starts in kFallback whatever the
    // settings hold.
    if (!gInstance) {
        static Localization fallback;
        gInstance = &fallback;
    }
    return *gInstance;
}

// Keeps only the pointer, so the caller still owns the object and must keep it alive; null makes
// the next instance() turn to the local one.
void Localization::setInstance(Localization* service) { gInstance = service; }

void Localization::init() {
    QSettings settings;
    const QString remembered = settings.value(QStringLiteral("language")).toString();
    language_ = appLocales().contains(remembered) ? remembered : kFallback;
    table(language_);
    table(kFallback);
}

void Localization::setLanguage(const QString& code) {
    // Unsupported codes and the current one change nothing, so languageChanged() follows only a
    // real switch.
    if (!appLocales().contains(code) || code == language_) return;
    language_ = code;
    QSettings settings;
    settings.setValue(QStringLiteral("language"), code);
    emit languageChanged();
}

// Use the returned reference before asking for another language, since an insert into tables_ may
// move the entries. t() copies its text out first.
const QHash<QString, QString>& Localization::table(const QString& language) const {
    auto it = tables_.find(language);
    if (it != tables_.end()) return *it;
    QHash<QString, QString> flat;
    QFile file(QDir(dir_).filePath(language + QStringLiteral(".json")));
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray text = file.readAll();
        // The final false turns parse exceptions off: malformed text gives a discarded value,
        // which fails is_object() and ends in the warning.
        Json root = Json::parse(text.constData(), text.constData() + text.size(), nullptr, false);
        if (root.is_object()) flatten(root, {}, flat);
        else qCWarning(lcL10n) << "translation file unreadable:" << file.fileName();
    } else {
        qCWarning(lcL10n) << "translation file missing:" << file.fileName();
    }
    // A failed load is kept too, as an empty table, so the file is neither read again nor warned
    // about twice.
    return *tables_.insert(language, flat);
}

QString Localization::t(const QString& key, const QVariantMap& args) const {
    QString text = table(language_).value(key);
    // Tests for null, not for empty: a key that exists with an empty text keeps it and does not
    // fall back.
    if (text.isNull()) text = table(kFallback).value(key);
    if (text.isNull()) {
        qCWarning(lcL10n) << "missing translation key" << key;
        text = key;
    }
    // With seconds = 30, "wait {seconds}" becomes "wait 30". Placeholders without an argument stay
    // in the text as written.
    for (auto it = args.begin(); it != args.end(); ++it)
        text.replace(QLatin1Char('{') + it.key() + QLatin1Char('}'), it.value().toString());
    return text;
}

bool Localization::has(const QString& language, const QString& key) const {
    return table(language).contains(key);
}

QStringList Localization::keys(const QString& language) const { return table(language).keys(); }
