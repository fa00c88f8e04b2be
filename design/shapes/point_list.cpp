/*
 * Thins a run of points into chords: points are appended at the tail, and each TakeSegment call
 * cuts one chord off the head, whose end stays as the next start, until it returns 0.
 */
#include "design/shapes/point_list.h"

#include <cmath>

#include "common/model/tolerances.h"

namespace korv {

namespace {

double DirectionOf(double dx, double dy) {
  // An x difference within the tolerance counts as vertical, and two coincident points give PI /
  // 2.
  if (std::fabs(dx) <= kCoincidenceTolerance) return dy < 0 ? -PI / 2 : PI / 2;
  return std::atan2(dy, dx);
}

}  // namespace

double ChordDeviation(const Point& a, const Point& p, const Point& c) {
  double toC = DirectionOf(c.x - a.x, c.y - a.y);
  double toP = DirectionOf(p.x - a.x, p.y - a.y);
  double delta = std::fabs(toC - toP);
  double ap = std::hypot(p.x - a.x, p.y - a.y);
  double ac = std::hypot(c.x - a.x, c.y - a.y);
  if (delta <= PI / 2 && ap * std::cos(delta) <= ac) return ap * std::sin(delta);
  return -1;
}

PointList::~PointList() { RemoveAll(); }

void PointList::AddPoint(double x, double y) {
  if (tail_ != nullptr && tail_->x == x && tail_->y == y) return;
  auto* node = new PointListNode{x, y, nullptr, tail_};
  if (tail_ != nullptr) {
    tail_->next = node;
  } else {
    head_ = node;
  }
  tail_ = node;
  ++count_;
}

void PointList::RemoveNode(PointListNode* node) {
  if (node == nullptr) return;
  if (node->previous != nullptr) {
    node->previous->next = node->next;
  } else {
    head_ = node->next;
  }
  if (node->next != nullptr) {
    node->next->previous = node->previous;
  } else {
    tail_ = node->previous;
  }
  --count_;
  delete node;
}

void PointList::RemoveAll() {
  while (tail_ != nullptr) RemoveNode(tail_);
}

int PointList::TakeSegment(Point& first, Point& last) {
  if (count_ < 2) return 0;
  Point h{head_->x, head_->y};
  // The scan runs back from the tail. A point that fails the test becomes the new end, so the
  // points left between the head and the final end have passed against it. With tolerance 0.05,
  // the points (0,0), (1,0.1), (2,0) give a deviation of 0.1, and the segment ends at (1,0.1).
  PointListNode* candidate = tail_;
  for (PointListNode* p = tail_; p != nullptr && p != head_; p = p->previous) {
    double deviation = ChordDeviation(h, {p->x, p->y}, {candidate->x, candidate->y});
    if (deviation < 0 || deviation > tolerance_) candidate = p;
  }
  first = h;
  last = {candidate->x, candidate->y};
  while (head_ != candidate) RemoveNode(head_);
  return 1;
}

}  // namespace korv
