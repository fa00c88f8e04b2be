/*
 * Keeps, for each component or group definition, a snapshot of its orientation-dependent fields
 * and a second one of what the last refresh wrote. One visitor walks the fields in a fixed order
 * and serves both capture and restore. A refresh calls RestoreReferenceState, turns the
 * definition, then calls NoteRefreshedState; without that last call its own changes would count as
 * an edit next time. The table is keyed by record address and belongs to the program state.
 */
#include "common/instances/reference_state.h"

#include <cstring>
#include <map>
#include <vector>

#include "common/model/services.h"
#include "common/program/program_state.h"

namespace korv {

namespace {

// The fields that describe where a definition's geometry lies; everything
// else (extents, frames) is derived from them by the refresh.
struct State {
  // Addresses of the visited records in walk order, so that adding, removing or reordering a
  // record counts as a change even when the field bytes agree.
  std::vector<const Element*> records;
  // Raw bytes of the visited fields, end to end and without markers. They can be read back only by
  // the same walk over the same records.
  std::vector<unsigned char> bytes;
  friend bool operator==(const State&, const State&) = default;
};

struct Entry {
  // The state each new orientation is derived from; refreshes leave it alone while it stays valid.
  State reference;
  // What the last refresh left behind, compared with the present state to detect outside changes.
  State written;
};

// The model tells when a definition is freed (the program's composition
// root installs ForgetReferenceState as its listener), so a record made
// later at the same address is never taken for the freed one.
struct ReferenceTable {
  std::map<const Element*, Entry> entries;
};

std::map<const Element*, Entry>& Table() { return ProgramMember<ReferenceTable>().entries; }

// Walks the state fields of a definition in a fixed order; f(record) is
// called for each record visited and v(field) for each field.
template <typename R, typename V>
void VisitLeads(LeadInRecord& in, LeadOutRecord& out, V& v) {
  // A field that a refresh mirrors or turns has to be visited in these walks; otherwise a restore
  // would leave it in the previous orientation while the rest goes back.
  v(in.entry);
  v(in.pierce);
  v(in.arcCentre);
  v(in.side);
  v(out.end);
  v(out.arcCentre);
  v(out.exit);
}

template <typename R, typename V>
void VisitGeometry(Element* base, R& r, V& v) {
  if (base == nullptr) return;
  r(base);
  switch (base->kind) {
    case kPointKind:
      v(base->point.position);
      break;
    case kLineKind:
      v(base->line.segment);
      v(base->line.d);
      v(base->line.t1);
      v(base->line.t2);
      v(base->line.sin);
      v(base->line.cos);
      v(base->line.start);
      v(base->line.end);
      break;
    case kCircleKind:
      v(base->circle.arc);
      v(base->circle.radius);
      v(base->circle.centre);
      v(base->circle.start);
      v(base->circle.end);
      break;
    default:
      break;
  }
}

template <typename R, typename V>
void VisitProfile(Element* profile, R& r, V& v) {
  r(profile);
  v(profile->profile.startPoint);
  // Mirroring flips the sign of the area, so it has to be restored with the points.
  v(profile->profile.area);
  for (Element* e = profile->profile.first; e != nullptr; e = e->next) {
    r(e);
    v(e->pfElem.destination);
    v(e->pfElem.direction);
    VisitGeometry(e->pfElem.base, r, v);
    if (e == profile->profile.last) break;
  }
}

template <typename R, typename V>
void VisitSet(Element* set, R& r, V& v) {
  r(set);
  for (Element* h = set->set.first; h != nullptr; h = h->next) {
    r(h);
    v(h->setElem.position);
    v(h->setElem.angle);
    if (h == set->set.last) break;
  }
}

template <typename R, typename V>
void VisitComponent(Element* cmp, R& r, V& v) {
  r(cmp);
  v(cmp->cmp.angle);
  v(cmp->cmp.mirror);
  // Included so that a change of geometry set makes the old reference invalid.
  v(cmp->cmp.geometrySet);
  for (Element* ce = cmp->cmp.first; ce != nullptr; ce = ce->next) {
    r(ce);
    VisitLeads<R>(ce->cmpElem.leadIn, ce->cmpElem.leadOut, v);
    Element* target = ce->cmpElem.target;
    if (target != nullptr && target->kind == kSetKind) VisitSet(target, r, v);
    if (target != nullptr && target->kind == kProfileKind) VisitProfile(target, r, v);
    if (ce == cmp->cmp.last) break;
  }
}

template <typename R, typename V>
void VisitGroup(Element* group, R& r, V& v) {
  r(group);
  v(group->group.angle);
  v(group->group.mirror);
  for (Element* p = group->group.pathFirst; p != nullptr; p = p->next) {
    r(p);
    v(p->groupPath.start);
    v(p->groupPath.end);
    v(p->groupPath.centre);
    v(p->groupPath.dFlag);
    v(p->groupPath.kFlag);
    if (p == group->group.pathLast) break;
  }
  for (Element* m = group->group.first; m != nullptr; m = m->next) {
    r(m);
    switch (m->kind) {
      // Only the member's own placement and leads are taken. The geometry of its definition is
      // left out, because a definition refreshed through a member has an entry of its own.
      case kNestElemKind:
        v(m->nestElem.position);
        v(m->nestElem.angle);
        v(m->nestElem.mirror);
        VisitLeads<R>(m->nestElem.leadIn, m->nestElem.leadOut, v);
        break;
      case kTextKind:
        v(m->textData.position);
        v(m->textData.angle);
        break;
      case kStopKind:
        v(m->marker.position);
        break;
      case kIcmKind:
        v(m->icm.start);
        v(m->icm.end);
        break;
      default:
        break;
    }
    if (m == group->group.last) break;
  }
}

template <typename R, typename V>
void Visit(Element* definition, R& r, V& v) {
  if (definition->kind == kComponentKind) VisitComponent(definition, r, v);
  if (definition->kind == kGroupKind) VisitGroup(definition, r, v);
}

State Capture(Element* definition) {
  State s;
  auto r = [&](const Element* e) { s.records.push_back(e); };
  auto v = [&](const auto& field) {
    const auto* p = reinterpret_cast<const unsigned char*>(&field);
    // The comparison is bytewise, without tolerance: a change in the last bit of a coordinate
    // already makes a new reference.
    s.bytes.insert(s.bytes.end(), p, p + sizeof(field));
  };
  Visit(definition, r, v);
  return s;
}

void Restore(Element* definition, const State& s) {
  std::size_t at = 0;
  auto r = [](const Element*) {};
  auto v = [&](auto& field) {
    // Reads exactly as many bytes per field as Capture appended, so both stay in step as long as
    // the walk visits the same records.
    std::memcpy(static_cast<void*>(&field), s.bytes.data() + at, sizeof(field));
    at += sizeof(field);
  };
  Visit(definition, r, v);
}

}  // namespace

bool RestoreReferenceState(Element* definition) {
  State now = Capture(definition);
  auto& table = Table();
  auto it = table.find(definition);
  // Two tests: the definition must be just as the last refresh left it, and the reference must
  // list the same records, since its bytes are copied back purely by their place in the walk.
  if (it != table.end() && it->second.written == now && it->second.reference.records == now.records) {
    Restore(definition, it->second.reference);
    return true;
  }
  // Both snapshots start equal, so until a refresh is noted the reference stays valid only while
  // the definition is unchanged.
  table[definition] = Entry{now, now};
  return false;
}

// If no reference was taken before, the new entry has an empty one; the record test in
// RestoreReferenceState then rejects it and takes a fresh reference.
void NoteRefreshedState(Element* definition) { Table()[definition].written = Capture(definition); }

std::size_t ReferenceStateCount() { return Table().size(); }

void ForgetReferenceState(const Element* definition) {
  if (definition == nullptr) {
    Table().clear();
  } else {
    // The pointer serves only as a key and is not followed, and a definition without an entry is
    // simply ignored.
    Table().erase(definition);
  }
}

}  // namespace korv
