/*
 * Draws a two-dimensional plot of data points and trimmed regions as the text of an SVG file.
 * RenderSvg finds the data range, rounds it out to axes through NiceStep and MakeAxis, and from
 * these derives the functions px and py, through which it and its helpers map data to pixels. SVG
 * paints in document order, so the order of the steps is the stacking order: grid, density,
 * regions from large to small, labels, dots, legend. A region's colour comes from its position in
 * the plot's list, and the drawing, label and legend passes must all use the same formula for it.
 */
#include "svg_plot.h"
#include "markup_text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <sstream>

namespace quorvel_cli {

namespace {

// Colour-blind-safe colours, one per region in the order given.
const char* const kColours[] = {"#0072B2", "#D55E00", "#009E73", "#CC79A7", "#E69F00", "#56B4E9"};
constexpr double kPlotSize = 500.0;  // the longer side of the plot area, in pixels
// kLeft and kTop are the pixel position of the plot area's top left corner. The left margin must
// hold the tick labels, which end 9 pixels before the area, and the vertical axis name, 55 pixels
// before it.
constexpr double kLeft = 80.0;
constexpr double kTop = 60.0;
// A fixed allowance: the width of the legend texts is not measured, so longer labels need a larger
// value here.
constexpr double kLegendWidth = 220.0;
// Holds the tick labels 20 pixels below the plot area and the axis name 45 pixels below it.
constexpr double kBottomMargin = 70.0;

// Two decimals are finer than the eye can see in pixels and keep the file small; opacities are
// written through it too.
std::string Px(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

// An axis: its range in data units, rounded out to whole ticks.
struct Axis {
    // `low` and `high` are multiples of `step`, so their distance is a whole number of ticks.
    double low = 0.0;
    double high = 1.0;
    double step = 1.0;
    // Digits after the point in the tick labels.
    int decimals = 0;
};

// A tick step of 1, 2, 2.5 or 5 times a power of ten, about range / 6.
double NiceStep(double range) {
    // The range must be above zero, since the logarithm of 0 is not finite; RenderSvg replaces
    // zero ranges before calling. Range 10 gives raw 1.67, magnitude 1 and step 2; range 1.4 gives
    // raw 0.233, magnitude 0.1, f 2.33 and step 0.25.
    const double raw = range / 6.0;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    const double f = raw / magnitude;
    // Rounding up, never down, keeps the range within about six steps.
    const double nice = f <= 1.0 ? 1.0 : f <= 2.0 ? 2.0 : f <= 2.5 ? 2.5 : f <= 5.0 ? 5.0 : 10.0;
    return nice * magnitude;
}

// Rounds the range outwards to multiples of the step: 0.3 to 9.7 with step 2 becomes 0 to 10.
Axis MakeAxis(double low, double high, double step) {
    Axis axis;
    axis.step = step;
    axis.low = std::floor(low / step) * step;
    axis.high = std::ceil(high / step) * step;
    // When both ends fall on the same tick, as for 4 to 4 with step 1, the axis would have no
    // length and the scale would divide by zero; it is widened to 3 to 5. Comparing with half a
    // step instead of 0 allows for rounding.
    if (axis.high - axis.low < step / 2.0) {
        axis.low -= step;
        axis.high += step;
    }
    // Enough decimals to tell the ticks apart (2.5 needs one more than 2).
    const double mantissa = step / std::pow(10.0, std::floor(std::log10(step)));
    // Step 0.25 gives 1 + 1 = 2 decimals, step 2.5 gives 0 + 1 = 1, and step 20 gives -1, which is
    // raised to 0.
    axis.decimals = std::max(0, static_cast<int>(-std::floor(std::log10(step))) + (mantissa == 2.5 ? 1 : 0));
    return axis;
}

// A tick computed as low + i * step may come out as a tiny negative number instead of 0, which
// printf rounds to "-0.0"; the sign is removed when nothing but zeros follows it.
std::string TickText(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    std::string s = text;
    // No "-0" or "-0.0".
    if (s.front() == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
    return s;
}

// Beyond this many points a plot draws their density instead of a dot each:
// dots of thousands of points would hide the regions and make the file large.
constexpr std::size_t kLargestDotCount = 2000;
constexpr double kCell = 3.0;  // side of a density cell, in pixels
// Number of shades, and so the largest number of path elements the density can add.
constexpr int kDensityLevels = 8;

// The points as a density under the regions: the plot area in cells of
// kCell pixels, each cell with points shaded by its count on a logarithmic
// scale, one path per shade. Its size is bounded by the cell count, whatever
// the number of points.
template <typename ToX, typename ToY>
void DrawDensity(std::ostringstream& svg, const std::vector<PlanePoint>& points, double width, double height, ToX px,
                 ToY py) {
    // Rounding up gives a partly filled last cell its own column: a width of 500 makes 167
    // columns.
    const int columns = std::max(1, static_cast<int>(std::ceil(width / kCell)));
    const int rows = std::max(1, static_cast<int>(std::ceil(height / kCell)));
    std::vector<std::size_t> counts(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows), 0);
    for (const PlanePoint& p : points) {
        // A point on the far edge can fall one past the last cell: at height 300 there are 100
        // rows and the bottom edge gives row 100, which the clamp moves to 99.
        const int c = std::clamp(static_cast<int>((px(p[0]) - kLeft) / kCell), 0, columns - 1);
        const int r = std::clamp(static_cast<int>((py(p[1]) - kTop) / kCell), 0, rows - 1);
        ++counts[static_cast<std::size_t>(r) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(c)];
    }
    // There is at least one cell, so max_element has an element to return.
    const std::size_t densest = *std::max_element(counts.begin(), counts.end());
    std::vector<std::string> paths(kDensityLevels);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const std::size_t count =
                counts[static_cast<std::size_t>(r) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(c)];
            if (count == 0) continue;
            // The logarithm keeps sparse cells distinguishable next to very dense ones. With 100
            // points in the densest cell, a cell of 30 has share 0.74 and level 5, and a cell of 1
            // has share 0 and level 0. If no cell holds more than one point, log(1) = 0 would be
            // the divisor, so the share is set to 1.
            const double share =
                densest > 1 ? std::log(static_cast<double>(count)) / std::log(static_cast<double>(densest)) : 1.0;
            // The densest cell has share 1 and would get level 8; the minimum keeps it in the last
            // shade, 7.
            const int level = std::min(kDensityLevels - 1, static_cast<int>(share * kDensityLevels));
            // The literal 3s are kCell written as an integer, which keeps the path text short; a
            // change of kCell must be made here as well.
            paths[static_cast<std::size_t>(level)] +=
                "M" + std::to_string(c * 3) + " " + std::to_string(r * 3) + "h3v3h-3z";
        }
    }
    // The translation puts the origin at the plot area's corner, so that the cells can use plain
    // multiples of their side.
    svg << "<g class=\"data-density\" transform=\"translate(" << Px(kLeft) << " " << Px(kTop)
        << ")\" fill=\"#222222\" stroke=\"none\">\n";
    for (int level = 0; level < kDensityLevels; ++level) {
        if (paths[static_cast<std::size_t>(level)].empty()) continue;
        // Opacity runs from about 0.18 at level 0 to 0.62 at level 7, so even the densest cells
        // stay translucent.
        const double opacity = 0.12 + 0.5 * (level + 1) / kDensityLevels;
        svg << "<path fill-opacity=\"" << Px(opacity) << "\" d=\"" << paths[static_cast<std::size_t>(level)]
            << "\"/>\n";
    }
    svg << "</g>\n";
}

// Where a region's label goes: beside one of its extreme corners, the one
// whose label box covers the fewest data points.
template <typename ToX, typename ToY>
std::array<double, 3> LabelPlace(const PlotRegion& region, const std::vector<PlanePoint>& points, ToX px, ToY py) {
    // Dereferences the result of max_element, so the region must have at least one corner;
    // RenderSvg skips empty regions before calling LabelPlace. The comparisons with > turn the
    // maximum into a minimum.
    auto extreme = [&](auto better) { return *std::max_element(region.corners.begin(), region.corners.end(), better); };
    const PlanePoint top = extreme([](const PlanePoint& a, const PlanePoint& b) { return a[1] < b[1]; });
    const PlanePoint bottom = extreme([](const PlanePoint& a, const PlanePoint& b) { return a[1] > b[1]; });
    const PlanePoint right = extreme([](const PlanePoint& a, const PlanePoint& b) { return a[0] < b[0]; });
    const PlanePoint left = extreme([](const PlanePoint& a, const PlanePoint& b) { return a[0] > b[0]; });
    // An estimate of 7 pixels per character, as the true width depends on the viewer's font.
    const double textWidth = 7.0 * static_cast<double>(region.label.size());
    // x, y of the text's start (baseline) at each place, tried in this order.
    const std::array<std::array<double, 2>, 4> places{{
        {px(top[0]) + 4.0, py(top[1]) - 5.0},
        {px(bottom[0]) + 4.0, py(bottom[1]) + 15.0},
        {px(right[0]) + 6.0, py(right[1]) + 4.0},
        {px(left[0]) - 6.0 - textWidth, py(left[1]) + 4.0},
    }};
    std::array<double, 3> best{places[0][0], places[0][1], 0.0};
    // Starting at the largest value makes the first place win over the initial state; the strict
    // comparison below then lets ties go to the earlier place, so a label stays at the top corner
    // unless another place covers fewer points.
    std::size_t fewest = SIZE_MAX;
    for (const auto& place : places) {
        std::size_t covered = 0;
        for (const PlanePoint& p : points) {
            const double x = px(p[0]), y = py(p[1]);
            // The label's box reaches 12 pixels above the baseline, 3 below it and 2 beyond each
            // end of the text.
            if (x >= place[0] - 2.0 && x <= place[0] + textWidth + 2.0 && y >= place[1] - 12.0 && y <= place[1] + 3.0) {
                ++covered;
            }
        }
        if (covered < fewest) {
            fewest = covered;
            best = {place[0], place[1], static_cast<double>(covered)};
        }
    }
    return best;
}

}  // namespace

std::string RenderSvg(const Plot& plot) {
    // The data range, over the points and every corner.
    double minX = INFINITY, maxX = -INFINITY, minY = INFINITY, maxY = -INFINITY;
    // Regions widen the range as well as points, so a plot with corners but no points still gets
    // fitting axes.
    auto widen = [&](const PlanePoint& p) {
        minX = std::min(minX, p[0]);
        maxX = std::max(maxX, p[0]);
        minY = std::min(minY, p[1]);
        maxY = std::max(maxY, p[1]);
    };
    for (const PlanePoint& p : plot.points) widen(p);
    for (const PlotRegion& region : plot.regions) {
        for (const PlanePoint& p : region.corners) widen(p);
    }
    // With neither points nor corners the limits are still infinite and the wrong way round; the
    // range then collapses to 0 and is widened below like that of a single point.
    if (!(minX <= maxX)) minX = maxX = minY = maxY = 0.0;

    // One scale on both axes keeps the regions' shapes true, unless the
    // ranges are so unlike that the picture would be a thin strip.
    double rangeX = maxX - minX, rangeY = maxY - minY;
    // The tiny floor marks the case where both ranges are zero, so the exact comparison with it
    // below is reliable: max returns that very value.
    const double largest = std::max({rangeX, rangeY, 1e-30});
    // A zero range borrows the other one: points on a horizontal line with rangeX 8 get rangeY 8,
    // which keeps NiceStep from taking the logarithm of 0.
    if (rangeX == 0.0) rangeX = largest;
    if (rangeY == 0.0) rangeY = largest;
    if (largest == 1e-30) rangeX = rangeY = 1.0;
    // Ranges of 40 and 10 still share a scale; 50 and 10 do not, and each axis is then stretched
    // on its own.
    const bool sameScale = std::max(rangeX, rangeY) <= 4.0 * std::min(rangeX, rangeY);
    Axis ax, ay;
    if (sameScale) {
        // One step for both axes makes the grid cells square.
        const double step = NiceStep(std::max(rangeX, rangeY));
        ax = MakeAxis(minX, maxX, step);
        ay = MakeAxis(minY, maxY, step);
    } else {
        ax = MakeAxis(minX, maxX, NiceStep(rangeX));
        ay = MakeAxis(minY, maxY, NiceStep(rangeY));
    }
    double scaleX, scaleY;
    if (sameScale) {
        // The longer axis fills kPlotSize and the other gets its true proportion; with separate
        // scales both sides fill kPlotSize.
        scaleX = scaleY = kPlotSize / std::max(ax.high - ax.low, ay.high - ay.low);
    } else {
        scaleX = kPlotSize / (ax.high - ax.low);
        scaleY = kPlotSize / (ay.high - ay.low);
    }
    const double width = (ax.high - ax.low) * scaleX;
    const double height = (ay.high - ay.low) * scaleY;
    auto px = [&](double x) { return kLeft + (x - ax.low) * scaleX; };
    // SVG's y grows downwards, so the largest data value maps to the top edge, kTop.
    auto py = [&](double y) { return kTop + (ay.high - y) * scaleY; };

    const double totalWidth = kLeft + width + 30.0 + kLegendWidth;
    // The legend needs 24 pixels for each region, so a plot with many regions grows taller than
    // its axes: 25 regions need 60 + 60 + 600 = 720 pixels.
    const double totalHeight = std::max(kTop + height + kBottomMargin, kTop + 60.0 + 24.0 * plot.regions.size());
    std::ostringstream svg;
    svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << Px(totalWidth) << "\" height=\"" << Px(totalHeight)
        << "\" viewBox=\"0 0 " << Px(totalWidth) << " " << Px(totalHeight)
        << "\" font-family=\"Helvetica, Arial, sans-serif\" font-size=\"13\">\n"
        << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n"
        << "<text x=\"" << Px(kLeft + width / 2.0) << "\" y=\"" << Px(kTop / 2.0)
        << "\" text-anchor=\"middle\" font-size=\"16\">" << MarkupEscaped(plot.title) << "</text>\n";

    // Grid, ticks and tick labels.
    svg << "<g class=\"axes\" stroke=\"#dddddd\" stroke-width=\"1\">\n";
    // The quotient is whole except for rounding error; truncating a 4.9999 would lose the last
    // tick, so it is rounded to the nearest integer.
    const int ticksX = static_cast<int>(std::lround((ax.high - ax.low) / ax.step));
    const int ticksY = static_cast<int>(std::lround((ay.high - ay.low) / ay.step));
    for (int i = 0; i <= ticksX; ++i) {
        const double x = px(ax.low + i * ax.step);
        svg << "<line x1=\"" << Px(x) << "\" y1=\"" << Px(kTop) << "\" x2=\"" << Px(x) << "\" y2=\""
            << Px(kTop + height) << "\"/>\n";
    }
    for (int i = 0; i <= ticksY; ++i) {
        const double y = py(ay.low + i * ay.step);
        svg << "<line x1=\"" << Px(kLeft) << "\" y1=\"" << Px(y) << "\" x2=\"" << Px(kLeft + width) << "\" y2=\""
            << Px(y) << "\"/>\n";
    }
    svg << "</g>\n<g class=\"ticks\" stroke=\"#333333\" stroke-width=\"1\">\n";
    svg << "<rect x=\"" << Px(kLeft) << "\" y=\"" << Px(kTop) << "\" width=\"" << Px(width) << "\" height=\""
        << Px(height) << "\" fill=\"none\"/>\n";
    for (int i = 0; i <= ticksX; ++i) {
        // Ticks are computed from their index and not by repeated addition, so rounding errors do
        // not build up and the lines, marks and labels agree.
        const double x = px(ax.low + i * ax.step);
        svg << "<line x1=\"" << Px(x) << "\" y1=\"" << Px(kTop + height) << "\" x2=\"" << Px(x) << "\" y2=\""
            << Px(kTop + height + 5.0) << "\"/>\n";
    }
    for (int i = 0; i <= ticksY; ++i) {
        const double y = py(ay.low + i * ay.step);
        svg << "<line x1=\"" << Px(kLeft - 5.0) << "\" y1=\"" << Px(y) << "\" x2=\"" << Px(kLeft) << "\" y2=\"" << Px(y)
            << "\"/>\n";
    }
    svg << "</g>\n<g class=\"tick-labels\" fill=\"#333333\">\n";
    for (int i = 0; i <= ticksX; ++i) {
        svg << "<text x=\"" << Px(px(ax.low + i * ax.step)) << "\" y=\"" << Px(kTop + height + 20.0)
            << "\" text-anchor=\"middle\">" << TickText(ax.low + i * ax.step, ax.decimals) << "</text>\n";
    }
    for (int i = 0; i <= ticksY; ++i) {
        svg << "<text x=\"" << Px(kLeft - 9.0) << "\" y=\"" << Px(py(ay.low + i * ay.step) + 4.5)
            << "\" text-anchor=\"end\">" << TickText(ay.low + i * ay.step, ay.decimals) << "</text>\n";
    }
    svg << "<text x=\"" << Px(kLeft + width / 2.0) << "\" y=\"" << Px(kTop + height + 45.0)
        << "\" text-anchor=\"middle\" font-size=\"14\">" << MarkupEscaped(plot.xName) << "</text>\n"
        << "<text transform=\"translate(" << Px(kLeft - 55.0) << " " << Px(kTop + height / 2.0)
        << ") rotate(-90)\" text-anchor=\"middle\" font-size=\"14\">" << MarkupEscaped(plot.yName) << "</text>\n"
        << "</g>\n";

    // Many points go under the regions as a density.
    const bool density = plot.points.size() > kLargestDotCount;
    // Written before the regions so that they lie on top of the shading; single dots come after
    // them instead.
    if (density) DrawDensity(svg, plot.points, width, height, px, py);

    // Regions, the largest first so that the smaller ones stay visible on top.
    std::vector<std::size_t> order(plot.regions.size());
    std::iota(order.begin(), order.end(), 0);
    // Indices are sorted, not the regions, so that each region keeps its place in the list and
    // with it its colour. The absolute value makes the result independent of the direction in
    // which the corners run, and the stable sort leaves regions of equal area in the order given.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return std::abs(SignedArea(plot.regions[a].corners)) > std::abs(SignedArea(plot.regions[b].corners));
    });
    svg << "<g class=\"regions\">\n";
    for (const std::size_t r : order) {
        const PlotRegion& region = plot.regions[r];
        // After the last colour the list starts again, so the seventh region gets the first
        // colour.
        const char* colour = kColours[r % (sizeof kColours / sizeof kColours[0])];
        // Two corners make a line segment: the polygon then has no area to fill, but its stroke
        // still shows. A region without corners draws nothing here, yet keeps its line in the
        // legend.
        if (region.corners.size() >= 2) {
            svg << "<polygon class=\"region\" data-label=\"" << MarkupEscaped(region.label) << "\" fill=\"" << colour
                << "\" fill-opacity=\"0.18\" stroke=\"" << colour
                << "\" stroke-width=\"2\" stroke-linejoin=\"round\" points=\"";
            for (std::size_t i = 0; i < region.corners.size(); ++i) {
                svg << (i == 0 ? "" : " ") << Px(px(region.corners[i][0])) << "," << Px(py(region.corners[i][1]));
            }
            // Viewers show a title element as a tooltip over the shape.
            svg << "\"><title>" << MarkupEscaped(region.label + ": " + region.detail) << "</title></polygon>\n";
        } else if (region.corners.size() == 1) {
            // A region that is a single point: a ring around it.
            svg << "<circle class=\"region-point\" data-label=\"" << MarkupEscaped(region.label) << "\" cx=\""
                << Px(px(region.corners[0][0])) << "\" cy=\"" << Px(py(region.corners[0][1]))
                << "\" r=\"6\" fill=\"none\" stroke=\"" << colour << "\" stroke-width=\"2.5\"><title>"
                << MarkupEscaped(region.label + ": " + region.detail) << "</title></circle>\n";
        }
    }
    svg << "</g>\n";

    // Labels at the top corner of each region, in its colour, over a white halo.
    svg << "<g class=\"region-labels\" font-size=\"12\" stroke=\"white\" stroke-width=\"3\" paint-order=\"stroke\">\n";
    // A pass of its own after all the shapes, so that no region is painted over another one's
    // label.
    for (std::size_t r = 0; r < plot.regions.size(); ++r) {
        const PlotRegion& region = plot.regions[r];
        if (region.corners.empty()) continue;
        // Each label is placed by the data points alone; other labels are not taken into account.
        const std::array<double, 3> place = LabelPlace(region, plot.points, px, py);
        svg << "<text x=\"" << Px(place[0]) << "\" y=\"" << Px(place[1]) << "\" fill=\""
            << kColours[r % (sizeof kColours / sizeof kColours[0])] << "\">" << MarkupEscaped(region.label)
            << "</text>\n";
    }
    svg << "</g>\n";

    // The dots are left out when the density has been drawn, as it already stands for the same
    // points.
    if (!density) {
        // Hundreds of points are drawn smaller and translucent, so that the
        // regions' edges show through.
        const bool many = plot.points.size() > 200;
        svg << "<g class=\"data-points\" fill=\"#222222\"" << (many ? " fill-opacity=\"0.55\"" : "") << ">\n";
        for (const PlanePoint& p : plot.points) {
            svg << "<circle cx=\"" << Px(px(p[0])) << "\" cy=\"" << Px(py(p[1])) << "\" r=\"" << (many ? "1.5" : "2.5")
                << "\"/>\n";
        }
        svg << "</g>\n";
    }

    // Legend.
    const double legendX = kLeft + width + 30.0;
    // The vertical centre of the current legend row; texts sit 4.5 pixels lower because SVG places
    // them by their baseline.
    double legendY = kTop + 10.0;
    svg << "<g class=\"legend\">\n"
        << "<circle cx=\"" << Px(legendX + 9.0) << "\" cy=\"" << Px(legendY) << "\" r=\"2.5\" fill=\"#222222\"/>\n"
        << "<text x=\"" << Px(legendX + 26.0) << "\" y=\"" << Px(legendY + 4.5) << "\">data points ("
        << plot.points.size() << (density ? ", as their density" : "") << ")</text>\n";
    // Runs in the order given, not in the drawing order, so the legend matches the caller's list.
    for (std::size_t r = 0; r < plot.regions.size(); ++r) {
        legendY += 24.0;
        const char* colour = kColours[r % (sizeof kColours / sizeof kColours[0])];
        svg << "<rect x=\"" << Px(legendX) << "\" y=\"" << Px(legendY - 7.0) << "\" width=\"18\" height=\"14\" fill=\""
            << colour << "\" fill-opacity=\"0.18\" stroke=\"" << colour << "\" stroke-width=\"2\"/>\n"
            << "<text x=\"" << Px(legendX + 26.0) << "\" y=\"" << Px(legendY + 4.5) << "\">"
            << MarkupEscaped(plot.regions[r].label + " (" + plot.regions[r].detail + ")") << "</text>\n";
    }
    svg << "</g>\n</svg>\n";
    return svg.str();
}

}  // namespace quorvel_cli
