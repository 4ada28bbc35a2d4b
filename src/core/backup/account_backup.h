#pragma once

#include "db/collection.h"
#include "db/stored_record.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <exception>
#include <functional>
#include <optional>
#include <vector>

// Why a backup could not be written or read. Reading never writes anything to the store before
// the whole file has been authenticated, so any of these leaves the store as it was.
enum class BackupErrorKind {
    wrongPassphrase,  // the key from the passphrase does not open the file
    damaged,          // not a backup, cut short, or changed after it was written
    newerVersion,     // written by a later format this program does not know
    io,               // the file could not be read or written
    emptyPassphrase,
};

class BackupError : public std::exception {
public:
    explicit BackupError(BackupErrorKind kind, QString detail = {})
        : kind_(kind), detail_(std::move(detail)) {}
    BackupErrorKind kind() const { return kind_; }
    const QString& detail() const { return detail_; }
    const char* what() const noexcept override;

private:
    BackupErrorKind kind_;
    QString detail_;
};

struct BackupAttachment {
    QString uuid;
    QString name;
    QString mime;
    QByteArray bytes;
    bool operator==(const BackupAttachment&) const = default;
};

// One account's data as the store keeps it: envelopes with stamps, flags and bases.
struct BackupContents {
    struct Records {
        Collection collection;
        std::vector<StoredRecord> envelopes;  // tombstones included
    };
    qint64 createdMs = 0;
    QString appVersion;
    std::vector<Records> records;  // store order
    std::vector<std::pair<QString, QString>> settings;
    std::vector<BackupAttachment> attachments;

    int recordCount() const;
};

// Argon2id cost, stored in the file so a later version can raise its default and still open
// older files.
struct BackupKdfLimits {
    quint64 ops;
    std::size_t mem;
    static BackupKdfLimits standard();  // libsodium's "moderate": 3 passes, 256 MiB
    static BackupKdfLimits fastest();   // the smallest allowed; tests only
};

struct RestoreSummary {
    int added = 0;      // no local envelope had that uuid
    int replaced = 0;   // the backup's stamp was newer than the local one
    int keptLocal = 0;  // the local envelope was as new or newer
    int settings = 0;
    std::vector<BackupAttachment> attachments;  // for the caller to keep
};

namespace AccountBackup {

inline constexpr int kFormatVersion = 1;
inline constexpr int kMinPassphraseChars = 8;

// Settings that go with the account's records. Never the token, the sync cursor (another
// device's position would skip changes), nor the machine's own settings (theme, app lock,
// reminders, the trusted clock).
extern const QStringList kAccountSettings;

// Bytes of an attachment when this machine has them, nothing otherwise.
using AttachmentLookup = std::function<std::optional<QByteArray>(const QString& uuid)>;

// Every envelope of the thirteen collections, the account's settings and the attachments
// (of tasks) whose bytes `lookup` has.
BackupContents collect(const AttachmentLookup& lookup = {}, qint64 nowMs = 0);

QByteArray seal(const BackupContents& contents, const QString& passphrase,
                BackupKdfLimits limits = BackupKdfLimits::standard());
// Authenticates the whole file before it returns anything. Throws BackupError.
BackupContents open(const QByteArray& file, const QString& passphrase);

// Into the open store: an envelope of the backup replaces the local one only when its stamp is
// greater; what it writes is dirty (keeping the backup's stamp, with the backup's copy as its
// base) so that the next sync pushes it and the server's newer copies still win. Settings are
// written only where this machine has none. Made durable before it returns.
RestoreSummary restore(const BackupContents& contents);

// Reads, authenticates and only then restores: any error leaves the store untouched.
RestoreSummary restoreFile(const QString& path, const QString& passphrase);

// Whole file operations: writing goes through a temporary file renamed over the target.
void writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);

}  // namespace AccountBackup
