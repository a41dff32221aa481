#include "dbui/plant_care_calendar.h"

#include <QFontMetrics>
#include <QLocale>
#include <QPaintDevice>
#include <QPolygon>
#include <algorithm>
#include <cmath>

#include "dbui/plant_fields.h"
#include "platform/sql/database.h"

namespace dbui {

namespace {

// Positions of the fields in a row of "Tabelle1".
constexpr int kFieldGermanName = 2;
struct RangeFields {
    CareCategory category;
    int fromField;
    int toField;
};
constexpr RangeFields kRangeFields[] = {
    {kCareFlowering, 13, 14},
    {kCareSowing, 19, 20},
    {kCarePlanting, 27, 28},
    {kCareHarvest, 29, 30},
};

struct CategoryLook {
    Qt::BrushStyle hatch;
    QRgb colour;
};
constexpr CategoryLook kLooks[kCareCategoryCount] = {
    {Qt::BDiagPattern, qRgb(255, 0, 0)},
    {Qt::FDiagPattern, qRgb(0, 0, 255)},
    {Qt::DiagCrossPattern, qRgb(0, 255, 0)},
    {Qt::CrossPattern, qRgb(255, 255, 0)},
};

constexpr int kFontPoints = 10;
constexpr int kScreenLeftMargin = 15;
constexpr int kScreenTopMargin = 10;
constexpr double kPrinterLeftMillimetres = 25.0;
constexpr double kPrinterTopMillimetres = 20.0;
constexpr int kWrapMonths = 5;
constexpr int kWrapLines = 2;
constexpr int kNameInset = 5;

// Months may be stored as floating values: the whole month counts.
int MonthField(const sql::Statement& row, int column) {
    return std::clamp(PlantFieldInteger(row, column), -1, 99);
}

int BarHalfHeight(const CareLayout& layout) {
    return layout.textHeight == 0 ? 8 : (layout.textHeight + 1) / 2;
}

int RowCentre(const CareLayout& layout, int row) {
    return layout.RowTop(row) + layout.rowHeight / 2 + 1;
}

void DrawWedge(QPainter& painter, int tip, int base, int centre, int half, int category) {
    const QPolygon triangle(
        {QPoint(base, centre + half - 1), QPoint(tip, centre), QPoint(base, centre - half + 1)});
    painter.save();
    painter.setPen(CareColour(category));
    painter.setBrush(CareColour(category));
    painter.drawPolygon(triangle);
    painter.restore();
}

void DrawBar(QPainter& painter, const CareLayout& layout, int left, int right, int centre,
             int category, int wedges) {
    const int half = BarHalfHeight(layout);
    painter.save();
    painter.setBrush(CareHatch(category));
    painter.drawRect(QRect(QPoint(left, centre - half), QPoint(right, centre + half)));
    painter.restore();
    if ((wedges & kWedgeLeft) != 0) {
        DrawWedge(painter, left + half, left, centre, half, category);
    }
    if ((wedges & kWedgeRight) != 0) {
        DrawWedge(painter, right - half, right, centre, half, category);
    }
}

}  // namespace

bool LoadPlantCareRecords(sql::Database& plants, const std::vector<std::uint32_t>& numbers,
                          std::vector<PlantCareRecord>& records) {
    if (numbers.empty()) {
        return false;
    }
    std::string text = "SELECT * FROM Tabelle1 WHERE NR IN (";
    std::vector<sql::Value> args;
    for (std::uint32_t number : numbers) {
        text += args.empty() ? "?" : ", ?";
        args.emplace_back(static_cast<std::int64_t>(number));
    }
    text += ");";
    sql::Statement rows = plants.Query(text, args);
    bool read = false;
    while (rows.ok() && rows.Step()) {
        PlantCareRecord record;
        record.name = PlantFieldText(rows, kFieldGermanName);
        for (const RangeFields& fields : kRangeFields) {
            record.ranges[fields.category] = {MonthField(rows, fields.fromField),
                                              MonthField(rows, fields.toField)};
        }
        records.push_back(std::move(record));
        read = true;
    }
    return read;
}

std::vector<CareBarSegment> CareBarSegments(const MonthRange& range) {
    if (range.from < 1 && range.to < 1) {
        return {};
    }
    const int from = std::clamp(range.from, 1, 12);
    const int to = std::clamp(range.to, 1, 12);
    if (to < from) {
        return {{from, 12, kWedgeLeft}, {1, to, kWedgeRight}};
    }
    return {{from, to, kWedgeBoth}};
}

CareLayout MeasureCareLayout(QPaintDevice& device, bool printer,
                             const std::vector<PlantCareRecord>& records,
                             const std::string& fontFace) {
    CareLayout layout;
    layout.font = QFont(QString::fromStdString(fontFace));
    layout.font.setPointSize(kFontPoints);
    const QFontMetrics metrics(layout.font, &device);
    if (printer) {
        layout.leftMargin =
            static_cast<int>(std::lround(kPrinterLeftMillimetres * device.logicalDpiX() / 25.4));
        layout.topMargin =
            static_cast<int>(std::lround(kPrinterTopMillimetres * device.logicalDpiY() / 25.4));
    } else {
        layout.leftMargin = kScreenLeftMargin;
        layout.topMargin = kScreenTopMargin;
    }
    const QLocale locale;
    for (int month = 1; month <= 12; ++month) {
        const QString name = locale.monthName(month, QLocale::ShortFormat);
        layout.monthNames[month - 1] = name;
        layout.monthWidth = std::max(layout.monthWidth, metrics.horizontalAdvance(name));
        layout.textHeight = std::max(layout.textHeight, metrics.boundingRect(name).height());
    }
    layout.textHeight = std::max(layout.textHeight, metrics.height());
    // Room for the grid lines and the bar outline within a column.
    layout.monthWidth += metrics.averageCharWidth();
    for (const PlantCareRecord& record : records) {
        layout.nameWidth = std::max(layout.nameWidth,
                                    metrics.horizontalAdvance(QString::fromStdString(record.name)));
    }
    layout.nameWidth += 2 * kNameInset;
    int lineHeight = layout.textHeight;
    if (layout.nameWidth > kWrapMonths * layout.monthWidth) {
        layout.nameWidth = kWrapMonths * layout.monthWidth;
        const QRect room(0, 0, layout.nameWidth - kNameInset, kWrapLines * layout.textHeight);
        for (const PlantCareRecord& record : records) {
            const QRect wrapped =
                metrics.boundingRect(room, Qt::TextWordWrap, QString::fromStdString(record.name));
            lineHeight = std::max(lineHeight, std::min(wrapped.height(), room.height()));
        }
    }
    // A little air above and below the bars, so that they keep clear of the row lines.
    layout.rowHeight = lineHeight + layout.textHeight / 2;
    layout.headerHeight = layout.textHeight + 4;
    return layout;
}

QColor CareColour(int category) {
    return QColor(kLooks[std::clamp(category, 0, kCareCategoryCount - 1)].colour);
}

QBrush CareHatch(int category) {
    return QBrush(CareColour(category),
                  kLooks[std::clamp(category, 0, kCareCategoryCount - 1)].hatch);
}

void DrawCareBar(QPainter& painter, const CareLayout& layout, int row, int category,
                 const CareBarSegment& segment) {
    const int left = layout.GridLeft() + (segment.fromMonth - 1) * layout.monthWidth;
    const int right = layout.GridLeft() + segment.toMonth * layout.monthWidth - 3;
    DrawBar(painter, layout, left, right, RowCentre(layout, row), category, segment.wedges);
}

void DrawCareSample(QPainter& painter, const CareLayout& layout, int left, int right, int centre,
                    int category) {
    DrawBar(painter, layout, left, right, centre, category, kWedgeBoth);
}

void DrawCareCalendar(QPainter& painter, const CareLayout& layout,
                      const std::vector<PlantCareRecord>& records, std::size_t first,
                      std::size_t last, const QColor& headerBackground) {
    last = std::min(last, records.size());
    first = std::min(first, last);
    const int rows = static_cast<int>(last - first);
    painter.save();
    painter.setFont(layout.font);
    painter.setPen(Qt::black);
    const int x0 = layout.GridLeft();
    const int top = layout.topMargin;
    const int bottom = layout.GridBottom(rows);
    painter.drawLine(x0 - 2, top - 2, x0 + layout.GridWidth() - 2, top - 2);
    for (int month = 0; month < 12; ++month) {
        const int left = x0 + month * layout.monthWidth;
        const QRect cell(left, top, layout.monthWidth - 3, layout.headerHeight - 2);
        painter.fillRect(cell, headerBackground);
        painter.drawText(cell, Qt::AlignCenter | Qt::TextSingleLine, layout.monthNames[month]);
        painter.drawLine(left - 2, top - 2, left - 2, bottom);
    }
    painter.drawLine(x0 + layout.GridWidth() - 2, top - 2, x0 + layout.GridWidth() - 2, bottom);
    const QFontMetrics metrics(layout.font, painter.device());
    for (int row = 0; row < rows; ++row) {
        const PlantCareRecord& record = records[first + static_cast<std::size_t>(row)];
        const int rowTop = layout.RowTop(row);
        painter.drawLine(x0 - 2, rowTop, x0 + layout.GridWidth() - 2, rowTop);
        const QRect nameRect(layout.leftMargin - kNameInset, rowTop, layout.nameWidth,
                             layout.rowHeight);
        QString name = QString::fromStdString(record.name);
        // A name too long for its two lines ends with an ellipsis.
        if (metrics.boundingRect(nameRect, Qt::TextWordWrap, name).height() > nameRect.height()) {
            name = metrics.elidedText(name, Qt::ElideRight,
                                      nameRect.width() * kWrapLines - metrics.averageCharWidth());
        }
        painter.drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, name);
        for (int category = 0; category < kCareCategoryCount; ++category) {
            for (const CareBarSegment& segment : CareBarSegments(record.ranges[category])) {
                DrawCareBar(painter, layout, row, category, segment);
            }
        }
    }
    painter.drawLine(x0 - 2, bottom, x0 + layout.GridWidth() - 2, bottom);
    painter.restore();
}

int CareRowsPerPage(const CareLayout& layout, int printableHeight) {
    const int legendLine = layout.textHeight + layout.textHeight / 5;
    const int room = printableHeight - layout.topMargin - layout.topMargin / 2 - 6 * legendLine;
    const int rows = layout.rowHeight > 0 ? room / layout.rowHeight - 1 : 0;
    return std::max(1, rows);
}

}  // namespace dbui
