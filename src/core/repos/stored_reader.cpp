#include "repos/stored_reader.h"

#include "models/record_io_ondemand.h"

#include <QThreadStorage>

#include <string>

namespace StoredReader {

namespace od = simdjson::ondemand;
using RecordIo::OnDemandMap;

namespace {

// One of each per decode thread; they keep their buffers between records. Qt deletes a thread's
// one when the thread ends: a thread_local object with a destructor crashes mingw-w64 builds
// at thread exit (its destructor runs after the thread's storage is gone), seen under Wine.
struct Reader {
    od::parser parser;
    std::string buffer;
};
QThreadStorage<Reader*> readers;
thread_local Reader* threadReader = nullptr;

Reader& currentReader() {
    if (!threadReader) {
        readers.setLocalData(new Reader);
        threadReader = readers.localData();
    }
    return *threadReader;
}

// A field of the envelope that only has to be valid JSON, or a boolean read as the ordinary
// reader does (anything else is false).
bool flag(const OnDemandMap& m, const char* key) {
    od::value* v = m.find(key);
    if (!v) return false;
    od::json_type type;
    if (v->type().get(type)) RecordIo::refuse();
    if (type != od::json_type::boolean) {
        RecordIo::checkValue(*v, m.depth() + 1);
        return false;
    }
    bool b;
    if (v->get_bool().get(b)) RecordIo::refuse();
    return b;
}

}  // namespace

template <StoredEntity T>
bool readFast(const QByteArray& text, std::optional<T>& out) {
    const std::size_t size = std::size_t(text.size());
    Reader& reader = currentReader();
    // The parser reads a little past the end; quotes there stop any unfinished key scan.
    reader.buffer.assign(text.constData(), size);
    reader.buffer.append(simdjson::SIMDJSON_PADDING, '"');
    const simdjson::padded_string_view input(reader.buffer.data(), size, reader.buffer.size());
    try {
        od::document doc;
        if (reader.parser.iterate(input).get(doc)) return false;
        od::object envelope;
        if (doc.get_object().get(envelope)) return false;
        const OnDemandMap env(envelope, 1);
        (void)RecordIo::requiredUuid(env);
        od::value* payload = env.find("payload");
        if (!payload) return false;
        od::object object;
        if (payload->get_object().get(object)) return false;
        std::optional<T> record;
        {
            const OnDemandMap map(object, 2);
            record = T::fromOnDemand(map);
            map.finish();
        }
        // Stamps of any JSON type are taken by the ordinary reader; none matters here.
        if (od::value* stamp = env.find("updated_ms")) RecordIo::checkValue(*stamp, 2);
        const bool deleted = flag(env, "deleted");
        (void)flag(env, "dirty");
        env.finish();
        // Text after the envelope makes it invalid.
        if (doc.current_location().error() != simdjson::OUT_OF_BOUNDS) return false;
        out = deleted ? std::nullopt : std::move(record);
        return true;
    } catch (const RecordIo::OnDemandRefused&) {
        return false;
    }
}

#define ZELVANT_STORED_READER(T) template bool readFast<T>(const QByteArray&, std::optional<T>&);
ZELVANT_STORED_READER(Client)
ZELVANT_STORED_READER(Project)
ZELVANT_STORED_READER(Milestone)
ZELVANT_STORED_READER(TaskItem)
ZELVANT_STORED_READER(TimeEntry)
ZELVANT_STORED_READER(Invoice)
ZELVANT_STORED_READER(PaymentRecord)
ZELVANT_STORED_READER(NoteItem)
ZELVANT_STORED_READER(ScopeChange)
ZELVANT_STORED_READER(Expense)
ZELVANT_STORED_READER(LedgerEntry)
ZELVANT_STORED_READER(LedgerRule)
ZELVANT_STORED_READER(ProjectTemplate)
#undef ZELVANT_STORED_READER

}  // namespace StoredReader
