#include <gtest/gtest.h>

#include <QPageSize>
#include <QPrinter>

#include "dbui/pdf_pages.h"
#include "dbui/plant_care_calendar.h"
#include "dbui/plant_care_dialog.h"
#include "platform/base/temp_folder.h"
#include "platform/sql/database.h"
#include "platform/ui/ui_test_app.h"

namespace dbui {
namespace {

using testing::PdfPageCount;

PlantCareRecord Plant(std::string name, MonthRange planting = {}, MonthRange flowering = {}) {
    PlantCareRecord record;
    record.name = std::move(name);
    record.ranges[kCarePlanting] = planting;
    record.ranges[kCareFlowering] = flowering;
    return record;
}

std::vector<PlantCareRecord> Plants(int count) {
    std::vector<PlantCareRecord> records;
    for (int i = 0; i < count; ++i) {
        records.push_back(Plant("Plant " + std::to_string(i + 1), {i % 12 + 1, (i + 3) % 12 + 1}));
    }
    return records;
}

TEST(PlantCareCalendar, RangesAcrossTheTurnOfTheYearAreTwoBars) {
    const struct {
        MonthRange range;
        std::vector<CareBarSegment> bars;
    } cases[] = {
        {{11, 2}, {{11, 12, kWedgeLeft}, {1, 2, kWedgeRight}}},
        {{4, 4}, {{4, 4, kWedgeBoth}}},
        {{3, 9}, {{3, 9, kWedgeBoth}}},
        {{0, 0}, {}},
        {{-1, 0}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CareBarSegments(c.range), c.bars) << c.range.from << ".." << c.range.to;
    }
}

TEST(PlantCareCalendar, DrawsNovemberToFebruaryAndNothingBetween) {
    ui::testing::App();
    QImage image(900, 120, QImage::Format_ARGB32);
    image.fill(Qt::white);
    const std::vector<PlantCareRecord> records{Plant("Winter heath", {11, 2})};
    const CareLayout layout = MeasureCareLayout(image, false, records, "DejaVu Sans");
    ASSERT_GT(layout.monthWidth, 0);
    ASSERT_LT(layout.GridLeft() + layout.GridWidth(), image.width());
    {
        QPainter painter(&image);
        DrawCareCalendar(painter, layout, records, 0, 1, Qt::lightGray);
    }
    const int top = layout.RowTop(0) + 1;
    const int bottom = layout.RowTop(1) - 1;
    const auto redIn = [&](int month) {
        int count = 0;
        const int left = layout.GridLeft() + (month - 1) * layout.monthWidth;
        for (int x = left; x < left + layout.monthWidth - 3; ++x) {
            for (int y = top; y < bottom; ++y) {
                const QColor c = image.pixelColor(x, y);
                count += c.red() > 200 && c.green() < 80 && c.blue() < 80 ? 1 : 0;
            }
        }
        return count;
    };
    for (int month = 1; month <= 12; ++month) {
        const bool inRange = month >= 11 || month <= 2;
        if (inRange) {
            EXPECT_GT(redIn(month), 10) << month;
        } else {
            EXPECT_EQ(redIn(month), 0) << month;
        }
    }
    // The solid wedges stand at November's start and February's end, not at the year's turn.
    const int centre = layout.RowTop(0) + layout.rowHeight / 2 + 1;
    const auto solidRedAt = [&](int x) {
        int count = 0;
        for (int dx = 0; dx < 3; ++dx) {
            count += image.pixelColor(x + dx, centre) == QColor(255, 0, 0) ? 1 : 0;
        }
        return count == 3;
    };
    EXPECT_TRUE(solidRedAt(layout.GridLeft() + 10 * layout.monthWidth + 2));
    EXPECT_TRUE(solidRedAt(layout.GridLeft() + 2 * layout.monthWidth - 8));
    EXPECT_FALSE(solidRedAt(layout.GridLeft() + 2));
    EXPECT_FALSE(solidRedAt(layout.GridLeft() + 12 * layout.monthWidth - 8));
}

TEST(PlantCareCalendar, LongNamesWrapOntoTallerRows) {
    ui::testing::App();
    QImage device(10, 10, QImage::Format_ARGB32);
    const CareLayout shortNames = MeasureCareLayout(device, false, {Plant("Rose")}, "DejaVu Sans");
    const CareLayout longNames = MeasureCareLayout(
        device, false, {Plant("Rose"), Plant("Grossblumige Waldrebe aus dem Garten der Nachbarin")},
        "DejaVu Sans");
    EXPECT_LT(shortNames.nameWidth, 5 * shortNames.monthWidth);
    EXPECT_EQ(longNames.nameWidth, 5 * longNames.monthWidth);
    EXPECT_GE(longNames.rowHeight, shortNames.rowHeight + shortNames.textHeight - 1);
}

class PlantCarePrinting : public ::testing::Test {
  protected:
    void SetUp() override { ui::testing::App(); }
    // Prints the records into a PDF of the page size and answers its page count.
    int Print(const std::vector<PlantCareRecord>& records, const QPageSize& page) {
        CPlantCareView view(records);
        view.SetTexts({"Care calendar", {"Planting", "Harvest", "Flowering", "Sowing"}});
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setPageSize(page);
        printer.setPageMargins(QMarginsF(5, 5, 5, 5), QPageLayout::Millimeter);
        const std::string path = (folder.path() / "calendar.pdf").string();
        printer.setOutputFileName(QString::fromStdString(path));
        EXPECT_TRUE(view.PrintTo(printer));
        rowsPerPage = view.PrintedRowsPerPage();
        return PdfPageCount(path);
    }
    testing_support::TempFolder folder;
    int rowsPerPage = 0;
};

TEST_F(PlantCarePrinting, EachPageHoldsRowsPerPageRows) {
    const std::vector<PlantCareRecord> records = Plants(100);
    const int pages = Print(records, QPageSize(QPageSize::A4));
    ASSERT_GT(rowsPerPage, 10);
    ASSERT_LT(rowsPerPage, 100);
    EXPECT_EQ(pages, (100 + rowsPerPage - 1) / rowsPerPage);
    // An empty calendar is one page of title and legend.
    EXPECT_EQ(Print({}, QPageSize(QPageSize::A4)), 1);
}

TEST_F(PlantCarePrinting, ATinyPagePrintsOneRowAPageAndEnds) {
    const QPageSize tiny(QSizeF(30, 30), QPageSize::Millimeter);
    EXPECT_EQ(Print(Plants(5), tiny), 5);
    EXPECT_EQ(rowsPerPage, 1);
}

}  // namespace
}  // namespace dbui

namespace dbui {
namespace {

// A "Tabelle1" of `count` plants, each with its name and flowering months.
std::unique_ptr<sql::Database> CareTable(int count) {
    auto db = sql::Database::OpenInMemory();
    std::string columns = "NR DOUBLE";
    std::string marks = "?";
    for (int column = 1; column < 40; ++column) {
        columns += ", c" + std::to_string(column) + (column == 2 ? " TEXT" : " DOUBLE");
        marks += ", ?";
    }
    EXPECT_TRUE(db->Execute("CREATE TABLE Tabelle1 (" + columns + ")"));
    for (int plant = 1; plant <= count; ++plant) {
        std::vector<sql::Value> row(40, sql::Null{});
        row[0] = static_cast<double>(plant);
        row[2] = "Plant " + std::to_string(plant);
        row[13] = 3.0;
        row[14] = 9.0;
        EXPECT_TRUE(db->Execute("INSERT INTO Tabelle1 VALUES (" + marks + ")", row));
    }
    return db;
}

TEST(PlantCareDialog, TheViewScrollsOverACalendarLargerThanItself) {
    ui::testing::App();
    ui::Dialog::SetModalScript([](ui::Dialog& dialog) {
        auto& care = dynamic_cast<CPlantCareDlg&>(dialog);
        dialog.widget()->resize(dialog.widget()->width(), 300);
        ui::testing::PumpUntil([] { return false; }, 50);
        CPlantCareView& view = care.View();
        const ui::Rect shown = view.ViewRect();
        EXPECT_GT(view.TotalSize().height, shown.Height());
        // The view keeps the right-hand column free: it ends left of the buttons.
        EXPECT_LT(view.RectInParent().right, dialog.ItemRect(ui::kIdOk).left);
        view.ScrollTo({100000, 100000});
        EXPECT_EQ(view.ScrollPosition().x, std::max(0, view.TotalSize().width - shown.Width()));
        EXPECT_EQ(view.ScrollPosition().y, view.TotalSize().height - shown.Height());
        view.ScrollTo({-5, -5});
        EXPECT_EQ(view.ScrollPosition().x, 0);
        EXPECT_EQ(view.ScrollPosition().y, 0);
        return ui::kIdOk;
    });
    const auto plants = CareTable(30);
    std::vector<std::uint32_t> numbers;
    for (std::uint32_t plant = 1; plant <= 30; ++plant) {
        numbers.push_back(plant);
    }
    CPlantCareDlg dialog(nullptr, plants.get(), numbers);
    EXPECT_EQ(dialog.Records().size(), 30u);
    dialog.DoModal();
    ui::Dialog::SetModalScript(nullptr);
    // Without a database the calendar is empty.
    EXPECT_TRUE(CPlantCareDlg(nullptr, nullptr, numbers).Records().empty());
}

}  // namespace
}  // namespace dbui
