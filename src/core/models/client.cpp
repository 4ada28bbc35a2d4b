/*
 * Converts clients to and from their map form and makes edited copies. Both readers go through one
 * template, so they follow the same rules, and toMap has to use the same keys or a field is lost
 * on the next read.
 */
#include "models/client.h"

#include "models/record_io_ondemand.h"

using namespace RecordIo;

namespace {
template <class M>
Client readClient(const M& m) {
    Client r(requiredUuid(m));
    r.name = text(m, "name");
    r.company = text(m, "company");
    r.phone = text(m, "phone");
    r.email = text(m, "email");
    r.notes = text(m, "notes");
    return r;
}
}  // namespace

Client Client::fromMap(const Json& m) {
    return readClient(m);
}

Client Client::fromOnDemand(const OnDemandMap& m) {
    return readClient(m);
}

Json Client::toMap() const {
    Json m = Json::object();
    m["uuid"] = toJson(uuid);
    m["name"] = toJson(name);
    m["company"] = toJson(company);
    m["phone"] = toJson(phone);
    m["email"] = toJson(email);
    m["notes"] = toJson(notes);
    return m;
}

// Whether a change is present is what counts, so an empty string replaces the old text.
Client Client::copyWith(const Changes& c) const {
    Client r = *this;
    if (c.name) r.name = *c.name;
    if (c.company) r.company = *c.company;
    if (c.phone) r.phone = *c.phone;
    if (c.email) r.email = *c.email;
    if (c.notes) r.notes = *c.notes;
    return r;
}
