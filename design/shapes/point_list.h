// A 2D point list with a chord tolerance: a developed curve collected at
// fine stations and handed back as the fewest straight segments whose
// chords stay within the tolerance.
#pragma once

#include "common/model/point.h"

namespace korv {

struct PointListNode {
  double x = 0;
  double y = 0;
  PointListNode* next = nullptr;
  PointListNode* previous = nullptr;
};

class PointList {
 public:
  PointList() = default;
  virtual ~PointList();
  PointList(const PointList&) = delete;
  PointList& operator=(const PointList&) = delete;

  void SetTolerance(double tolerance) { tolerance_ = tolerance; }
  double Tolerance() const { return tolerance_; }
  // Appends a node unless the point equals the tail's exactly.
  void AddPoint(double x, double y);
  void RemoveNode(PointListNode* node);
  void RemoveAll();
  int Count() const { return count_; }
  PointListNode* Head() const { return head_; }
  PointListNode* Tail() const { return tail_; }
  // The next segment from the head; the nodes before its end are dropped.
  // 0 when fewer than two points are left.
  int TakeSegment(Point& first, Point& last);

 private:
  PointListNode* head_ = nullptr;
  PointListNode* tail_ = nullptr;
  int count_ = 0;
  double tolerance_ = 0;
};

// Distance of P from the line A-C when P projects onto the chord, else -1.
double ChordDeviation(const Point& a, const Point& p, const Point& c);

}  // namespace korv
