/*
 * Turns lead-in and lead-out records into packed bytes and back, field by field, so that struct
 * padding stays out of the data. Each unpacking function must read in the order its packing
 * function writes, as the bytes carry no field marks.
 */
#include "common/component/lead_records.h"

#include "common/model/point_io.h"
#include "platform/binio/binio.h"

namespace korv {

// Three points of 16 bytes, 2 bytes of type, two doubles and 1 byte of side make 67, the length
// UnpackLeadIn insists on.
std::string PackLeadIn(const LeadInRecord& record) {
  BinaryWriter w;
  WritePoint(w, record.entry);
  WritePoint(w, record.pierce);
  WritePoint(w, record.arcCentre);
  w.U16(record.type);
  w.F64(record.length);
  w.F64(record.angle);
  w.I8(record.side);
  return w.bytes();
}

std::string PackLeadOut(const LeadOutRecord& record) {
  BinaryWriter w;
  WritePoint(w, record.end);
  WritePoint(w, record.arcCentre);
  w.U8(record.type);
  w.U8(record.extension);
  w.F64(record.length);
  w.F64(record.angle);
  WritePoint(w, record.exit);
  w.F64(record.overrun);
  return w.bytes();
}

bool UnpackLeadIn(std::string_view bytes, LeadInRecord& record) {
  if (bytes.size() != kLeadInRecordSize) return false;
  BinaryReader r(bytes);
  // Reading into a local record keeps the caller's record unchanged when a read fails.
  LeadInRecord out{};
  out.entry = ReadPoint(r);
  out.pierce = ReadPoint(r);
  out.arcCentre = ReadPoint(r);
  out.type = r.U16();
  out.length = r.F64();
  out.angle = r.F64();
  out.side = r.I8();
  if (!r.ok() || !r.AtEnd()) return false;
  record = out;
  return true;
}

bool UnpackLeadOut(std::string_view bytes, LeadOutRecord& record) {
  if (bytes.size() != kLeadOutRecordSize) return false;
  BinaryReader r(bytes);
  LeadOutRecord out{};
  out.end = ReadPoint(r);
  out.arcCentre = ReadPoint(r);
  out.type = r.U8();
  out.extension = r.U8();
  out.length = r.F64();
  out.angle = r.F64();
  out.exit = ReadPoint(r);
  out.overrun = r.F64();
  if (!r.ok() || !r.AtEnd()) return false;
  record = out;
  return true;
}

}  // namespace korv
