#pragma once

#include "db/box.h"
#include "db/collection.h"
#include "db/secure_storage.h"
#include "db/stored_record.h"

#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <vector>

struct LocalStoreConfig {
    QString documentsDir;  // empty: the user's documents folder
    std::shared_ptr<SecureStorage> secureStorage;
};

// The program's only persistent data: thirteen encrypted record boxes and the settings box.
// Opened once at start-up; every read is served from memory, every write reaches the file
// before the call returns (a killed process loses nothing written). Writes are made durable
// in groups: at most a second after a box's first unsynced write, before the program exits,
// and whenever syncAll() is called. Failures throw StoreError.
class LocalStore {
public:
    static const QString kSettingsBox;
    static const QString kKeyEntry;       // secure entry: Base64 of the 32-byte box key
    static const QString kMigratedEntry;  // secure entry: JSON array of encrypted box names
    static const QString kFolderName;

    static void configure(LocalStoreConfig config);
    static void init();
    static bool isOpen();
    // Closes every box and releases the locks. The program never calls it; tests and tools do.
    static void shutdown();

    static QString folder();
    static QString documentsDir();
    static QString sideFilePath(const QString& boxName);

    static Box& box(Collection c);
    static Box& settingsBox();

    static std::vector<StoredRecord> records(Collection c, bool includeDeleted = false);
    static std::optional<StoredRecord> record(Collection c, const QString& uuid);
    static void put(Collection c, const QString& uuid, const Json& payload);
    static void softDelete(Collection c, const QString& uuid);
    static bool applyRemote(Collection c, const QString& uuid, const Json& payload, qint64 updatedMs,
                            bool deleted);
    static void markClean(Collection c, const std::map<QString, qint64>& sentStamps);
    // After a push the server accepted: each sent record whose stamp is unchanged is clean; one
    // changed since keeps the sent copy as its base.
    static void markPushed(Collection c, const std::vector<StoredRecord>& sent);
    // A record every device derives alike (a generated ledger entry): while unsent, its own
    // content is its base, so any server copy of it that differs wins field by field.
    static void putDerived(Collection c, const QString& uuid, const Json& payload);
    // The outcome of merging a dirty record with the server's newer copy: dirty with the
    // server's copy as its base and a stamp above the server's, or the server's copy itself
    // (clean) when the outcome equals it.
    static void storeMerged(Collection c, const QString& uuid, const Json& payload, bool deleted,
                            const RecordBase& server);
    static std::vector<StoredRecord> dirtyRecords(Collection c);
    static int syncCounts();
    // "box/key" of every envelope skipped so far because it does not decode (reads go on without it).
    static QStringList unreadableEnvelopes();
    static bool isSyncableUuid(const QString& text);
    static int purgeInvalidUuids();
    static void clearAllData();
    // Copies every dirty envelope into a box file of its own in the store folder,
    // "unsent-<yyyyMMdd-HHmmsszzz>.zvb" (key "<collection>/<uuid>", encrypted with the store's
    // key), which the store never opens and the inspector reads. Its path, or empty when
    // nothing was dirty.
    static QString keepUnsentAside();

    // Makes every write so far durable: the record boxes first, then the settings, so a setting
    // written after this call (a sync cursor) never reaches the disk ahead of the records
    // written before it. Cheap when nothing is unsynced. Throws StoreError(Io).
    static void syncAll();
    // The local half of a sign-out, in an order no power cut can tear: an intent made durable
    // first, then every record box emptied and synced, then the account's settings removed.
    // An opening that finds the intent finishes it before anything else.
    static void clearAccountData();
    // Settings that belong to the signed-in account and go with its records.
    static const QStringList kAccountSettings;
    // Boxes that held records when last synced but opened empty, with no sign-out to explain it
    // (the start-up reports them; their files, if any bytes were left, are kept).
    static QStringList emptiedBoxes();

    static std::optional<QString> getSetting(const QString& key);
    static void setSetting(const QString& key, const std::optional<QString>& value);
    static QStringList settingKeys();

    static qint64 stampFor(const std::optional<StoredRecord>& existing);
};
