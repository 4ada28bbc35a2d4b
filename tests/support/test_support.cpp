#include "test_support.h"

#include "utils/clock.h"
#include "utils/trusted_clock.h"

#include <QDir>

TempStore::TempStore(bool openNow) {
    if (openNow) open();
}

TempStore::~TempStore() {
    close();
    TrustedClock::resetForTests();
}

QString TempStore::folder() const { return QDir(dir_.path()).filePath(LocalStore::kFolderName); }

void TempStore::open() {
    LocalStore::configure({dir_.path(), secure_});
    LocalStore::init();
}

void TempStore::reopen() {
    close();
    open();
}

void TempStore::close() { LocalStore::shutdown(); }

FakeClock::FakeClock(qint64 ms) : ms_(ms) {
    Clock::setOverride([this] { return QDateTime::fromMSecsSinceEpoch(ms_); });
}

FakeClock::~FakeClock() { Clock::reset(); }

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>

namespace {
Json loadEntries(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return Json::object();
    const QByteArray text = f.readAll();
    Json j = Json::parse(text.constData(), text.constData() + text.size(), nullptr, false);
    return j.is_object() ? j : Json::object();
}

void saveEntries(const QString& path, const Json& j) {
    QSaveFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(QByteArray::fromStdString(j.dump()));
    f.commit();
}
}  // namespace

std::optional<QString> FileSecureStorage::read(const QString& key) {
    const Json j = loadEntries(path_);
    auto it = j.find(key.toStdString());
    if (it == j.end() || !it->is_string()) return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

void FileSecureStorage::write(const QString& key, const QString& value) {
    Json j = loadEntries(path_);
    j[key.toStdString()] = value.toStdString();
    saveEntries(path_, j);
}

void FileSecureStorage::remove(const QString& key) {
    Json j = loadEntries(path_);
    j.erase(key.toStdString());
    saveEntries(path_, j);
}

QString testProgramPath(const QString& name) {
    return QDir(QCoreApplication::applicationDirPath()).filePath(name);
}
