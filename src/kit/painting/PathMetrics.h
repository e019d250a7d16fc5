#pragma once

#include "kit/painting/Canvas.h"

#include <vector>

namespace kit {

// A point on a contour and the direction the contour runs there (a unit vector).
struct Tangent {
    Offset position{};
    Offset vector{};
    // Radians, clockwise from the x axis as the screen shows them.
    double angle() const { return std::atan2(vector.dy, vector.dx); }
};

// One contour of a path measured along its length; curves are followed as fine polylines.
class PathMetric {
public:
    double length() const { return lengths_.empty() ? 0 : lengths_.back(); }
    bool isClosed() const { return closed_; }
    int contourIndex() const { return index_; }
    // The part of the contour between two distances from its start (clamped to it), as a new path; with
    // `startWithMoveTo` false the part continues the path's current contour.
    Path extractPath(double start, double end, bool startWithMoveTo = true) const;
    std::optional<Tangent> getTangentForOffset(double distance) const;

private:
    friend class PathMetrics;
    std::vector<Offset> points_{};
    std::vector<double> lengths_{}; // distance from the start to each point
    bool closed_ = false;
    int index_ = 0;
    Offset pointAt(double distance, size_t* segment = nullptr) const;
};

// The contours of a path, in order.
class PathMetrics {
public:
    explicit PathMetrics(const Path& path, bool forceClosed = false);
    const std::vector<PathMetric>& contours() const { return contours_; }
    auto begin() const { return contours_.begin(); }
    auto end() const { return contours_.end(); }
    size_t size() const { return contours_.size(); }

private:
    std::vector<PathMetric> contours_{};
};

// The path cut into dashes: `intervals` alternate on and off lengths (repeated), starting `phase` into them.
Path dashPath(const Path& source, const std::vector<double>& intervals, double phase = 0);

} // namespace kit
