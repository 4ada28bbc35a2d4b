// Windows journey helper: writes the store's key from the credential service to a file, so the
// Linux store inspector can read the store the Windows program wrote (--key-file).
//   store_key_export <file>
#include "db/local_store.h"
#include "db/store_error.h"
#include "keychain_storage.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: store_key_export <file>\n");
        return 64;
    }
    try {
        const auto key = KeychainStorage().read(LocalStore::kKeyEntry);
        if (!key) {
            std::fprintf(stderr, "no store key in the credential service\n");
            return 66;
        }
        QFile out(QString::fromLocal8Bit(argv[1]));
        if (!out.open(QIODevice::WriteOnly) || out.write(key->toLatin1()) != key->size()) return 73;
    } catch (const StoreError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 69;
    }
    return 0;
}
