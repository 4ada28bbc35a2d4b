#include "sync/field_merge.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace FieldMerge {

namespace {

bool same(const Json* a, const Json* b) {
    if (!a || !b) return a == b;
    return sameJsonContent(*a, *b);
}

const Json* member(const Json* map, const std::string& key) {
    if (!map || !map->is_object()) return nullptr;
    auto it = map->find(key);
    return it == map->end() ? nullptr : &*it;
}

// Items merged by uuid need one item per uuid: with a repeated one, matching would drop items.
bool keyedList(const Json* list) {
    if (!list || !list->is_array()) return false;
    std::set<std::string> uuids;
    for (const Json& item : *list) {
        if (!item.is_object()) return false;
        auto u = item.find("uuid");
        if (u == item.end() || !u->is_string()) return false;
        if (!uuids.insert(u->get<std::string>()).second) return false;
    }
    return true;
}

std::vector<std::string> uuidsOf(const Json& list) {
    std::vector<std::string> out;
    for (const Json& item : list) out.push_back(item["uuid"].get<std::string>());
    return out;
}

std::map<std::string, const Json*> indexOf(const Json* list) {
    std::map<std::string, const Json*> out;
    if (list)
        for (const Json& item : *list) out.emplace(item["uuid"].get<std::string>(), &item);
    return out;
}

const Json* at(const std::map<std::string, const Json*>& index, const std::string& uuid) {
    auto it = index.find(uuid);
    return it == index.end() ? nullptr : it->second;
}

Json mergeValue(const Json* base, const Json& ours, const Json& theirs, bool oursWins);

Json mergeLists(const Json* base, const Json& ours, const Json& theirs, bool oursWins) {
    const auto b = indexOf(base), o = indexOf(&ours), t = indexOf(&theirs);
    // The order: the side that reordered its items, ours when both did.
    const bool oursReordered = !base || uuidsOf(ours) != uuidsOf(*base);
    const Json& skeleton = oursReordered ? ours : theirs;
    const Json& other = oursReordered ? theirs : ours;
    std::vector<std::string> order = uuidsOf(skeleton);
    std::set<std::string> seen(order.begin(), order.end());
    for (const std::string& u : uuidsOf(other))
        if (seen.insert(u).second) order.push_back(u);

    Json out = Json::array();
    for (const std::string& u : order) {
        const Json* bi = at(b, u);
        const Json* oi = at(o, u);
        const Json* ti = at(t, u);
        if (oi && ti) {
            out.push_back(mergeValue(bi, *oi, *ti, oursWins));
        } else if (oi) {
            // Missing there: removed there (kept only when edited here) or added here.
            if (!bi || !same(bi, oi)) out.push_back(*oi);
        } else if (ti) {
            if (!bi || !same(bi, ti)) out.push_back(*ti);
        }
    }
    return out;
}

Json mergeValue(const Json* base, const Json& ours, const Json& theirs, bool oursWins) {
    if (sameJsonContent(ours, theirs)) return ours;
    if (same(base, &ours)) return theirs;
    if (same(base, &theirs)) return ours;
    if (ours.is_object() && theirs.is_object())
        return mergeMaps(base && base->is_object() ? base : nullptr, ours, theirs, oursWins);
    if (keyedList(&ours) && keyedList(&theirs))
        return mergeLists(keyedList(base) ? base : nullptr, ours, theirs, oursWins);
    return oursWins ? ours : theirs;
}

}  // namespace

Json mergeMaps(const Json* base, const Json& ours, const Json& theirs, bool oursWins) {
    Json out = Json::object();
    auto one = [&](const std::string& key) {
        const Json* b = member(base, key);
        const Json* o = member(&ours, key);
        const Json* t = member(&theirs, key);
        if (o && t) {
            out[key] = mergeValue(b, *o, *t, oursWins);
        } else if (o || t) {
            // Present on one side only: added there, or removed on the other side.
            const Json* present = o ? o : t;
            if (!b)
                out[key] = *present;  // added
            else if (!same(b, present))
                out[key] = *present;  // removed there, changed here: kept
            // else removed on the other side and untouched here: stays removed
        }
    };
    for (auto it = ours.begin(); it != ours.end(); ++it) one(it.key());
    for (auto it = theirs.begin(); it != theirs.end(); ++it)
        if (!ours.contains(it.key())) one(it.key());
    return out;
}

Outcome merge(const std::optional<Side>& base, const Side& ours, const Side& theirs) {
    const bool oursWins = ours.updatedMs > theirs.updatedMs;
    Outcome out;
    out.payload =
        mergeMaps(base ? &base->payload : nullptr, ours.payload, theirs.payload, oursWins);
    if (ours.deleted == theirs.deleted) {
        out.deleted = ours.deleted;
    } else {
        // Deletion against an edit: the live side wins when it changed anything since the base
        // (its fields, or bringing the record back).
        const Side& live = ours.deleted ? theirs : ours;
        const bool edited = !base || base->deleted || !sameJsonContent(live.payload, base->payload);
        out.deleted = !edited;
    }
    return out;
}

}  // namespace FieldMerge
