#pragma once
// The plant care calendar: for each chosen plant, four month ranges (planting, harvest,
// flowering and outdoor sowing) as hatched bars on a twelve-month grid, drawn the same way on
// the screen and on the printer.

#include <QFont>
#include <QPainter>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace sql {
class Database;
}

namespace dbui {

// Months 1 to 12; a range whose months are both below 1 is not set. One whose end lies before
// its start runs across the turn of the year.
struct MonthRange {
    int from = 0;
    int to = 0;
};

// The categories in the order they are drawn; each has its colour and hatch.
enum CareCategory : int {
    kCarePlanting = 0,
    kCareHarvest = 1,
    kCareFlowering = 2,
    kCareSowing = 3,
    kCareCategoryCount = 4,
};

struct PlantCareRecord {
    std::string name;
    std::array<MonthRange, kCareCategoryCount> ranges;
};

// Reads the plants of the numbers from "Tabelle1", in the order the database gives them.
// False, and nothing appended, when the list is empty or no row was read.
bool LoadPlantCareRecords(sql::Database& plants, const std::vector<std::uint32_t>& numbers,
                          std::vector<PlantCareRecord>& records);

// Which ends of a bar carry a wedge.
enum CareWedges : int { kWedgeNone = 0, kWedgeLeft = 1, kWedgeRight = 2, kWedgeBoth = 3 };

struct CareBarSegment {
    int fromMonth = 0;
    int toMonth = 0;
    int wedges = kWedgeNone;
    bool operator==(const CareBarSegment&) const = default;
};

// The bars a range is drawn as: none for a range that is not set, one with both wedges, or,
// across the turn of the year, one to December with the left wedge and one from January with
// the right wedge.
std::vector<CareBarSegment> CareBarSegments(const MonthRange& range);

// Sizes of the calendar on one device, in its pixels.
struct CareLayout {
    QFont font;
    int textHeight = 0;
    int monthWidth = 0;
    int nameWidth = 0;
    int rowHeight = 0;
    int headerHeight = 0;
    int leftMargin = 0;
    int topMargin = 0;
    std::array<QString, 12> monthNames;

    int GridLeft() const { return leftMargin + nameWidth; }
    int GridWidth() const { return 12 * monthWidth; }
    int RowTop(int row) const { return topMargin + headerHeight + rowHeight * row; }
    int GridBottom(int rows) const { return RowTop(rows) + 2; }
};

// Measures the calendar of the records on the device (a widget, an image, a printer): margins
// in pixels on the screen, in millimetres on a printer. Names wider than five months wrap onto
// a second line and make the rows taller.
CareLayout MeasureCareLayout(QPaintDevice& device, bool printer,
                             const std::vector<PlantCareRecord>& records,
                             const std::string& fontFace);

// The hatch brush of a category and its solid colour.
QColor CareColour(int category);
QBrush CareHatch(int category);

// One bar segment of a category in a row; rows count from the first one drawn.
void DrawCareBar(QPainter& painter, const CareLayout& layout, int row, int category,
                 const CareBarSegment& segment);
// A sample bar of the category between two x positions, centred on y.
void DrawCareSample(QPainter& painter, const CareLayout& layout, int left, int right, int centre,
                    int category);

// The month header, the grid and the rows first..last (exclusive) of the records, the first of
// them in the grid's first row.
void DrawCareCalendar(QPainter& painter, const CareLayout& layout,
                      const std::vector<PlantCareRecord>& records, std::size_t first,
                      std::size_t last, const QColor& headerBackground);

// The rows a printed page holds: at least one, however small the page.
int CareRowsPerPage(const CareLayout& layout, int printableHeight);

}  // namespace dbui
