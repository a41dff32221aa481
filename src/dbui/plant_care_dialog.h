#pragma once
// The plant care calendar dialog and the scroll view that draws the calendar on the screen
// and, a page of rows at a time, on the printer.

#include <QPixmap>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "dbui/plant_care_calendar.h"
#include "platform/ui/dialog.h"
#include "platform/ui/scroll_view.h"

namespace sql {
class Database;
}

namespace dbui {

inline constexpr std::uint32_t kTemplatePlantCare = 4183;
inline constexpr std::uint32_t kIdPlantCarePrint = 4269;
// The legend's labels, one per category, then its heading.
inline constexpr std::uint32_t kIdPlantCareLegendFirst = 4264;
inline constexpr std::uint32_t kIdPlantCareLegendHeading = 4268;
inline constexpr std::uint32_t kIdPlantCareView = 62200;

// What a printed calendar says besides its rows.
struct CareCalendarTexts {
    std::string title;
    std::array<std::string, kCareCategoryCount> legend;
};

class CPlantCareView final : public ui::ScrollView {
  public:
    explicit CPlantCareView(const std::vector<PlantCareRecord>& records);

    void SetTexts(CareCalendarTexts texts) { texts_ = std::move(texts); }
    // The screen's layout, measured when first needed.
    const CareLayout& ScreenLayout();
    // Rows per page and page count of the last print job.
    int PrintedRowsPerPage() const { return printRowsPerPage_; }

  protected:
    bool OnCreate() override;
    void OnDraw(QPainter& painter) override;
    void OnEraseBackground(QPainter& painter, const ui::Rect& client) override;
    void OnPaint(QPainter& painter, const ui::Rect& dirty) override;
    bool OnPreparePrinting(ui::PrintInfo& info) override;
    void OnBeginPrinting(QPainter& painter, ui::PrintInfo& info) override;
    void OnPrint(QPainter& painter, ui::PrintInfo& info) override;
    void OnEndPrinting(QPainter& painter, ui::PrintInfo& info) override;

  private:
    void PrintLegend(QPainter& painter, int rowsOnPage);

    const std::vector<PlantCareRecord>& records_;
    CareCalendarTexts texts_;
    CareLayout screen_;
    bool screenValid_ = false;
    CareLayout printer_;
    QPixmap background_;
    std::size_t printedRows_ = 0;
    int printRowsPerPage_ = 0;
};

class CPlantCareDlg final : public ui::Dialog {
  public:
    // Reads the plants of the numbers at once; without a database the calendar is empty.
    CPlantCareDlg(ui::Window* parent, sql::Database* plants,
                  const std::vector<std::uint32_t>& numbers);
    ~CPlantCareDlg() override;

    const std::vector<PlantCareRecord>& Records() const { return records_; }
    CPlantCareView& View() { return view_; }

  protected:
    bool OnInitDialog() override;
    bool OnCommand(ui::CommandId id) override;
    void OnSize(ui::Size client) override;
    void OnPaint(QPainter& painter, const ui::Rect& dirty) override;
    void OnDestroy() override;
    bool PlacesControlsItself() const override { return true; }

  private:
    void Layout(ui::Size client);

    std::vector<PlantCareRecord> records_;
    CPlantCareView view_;
    // Where the right-hand column's items stay: their distance from the right edge, and from
    // the top (buttons) or the bottom (legend).
    bool laidOut_ = false;
    int columnFromRight_ = 0;
    std::vector<std::pair<std::uint32_t, ui::Rect>> fromTop_;
    std::vector<std::pair<std::uint32_t, ui::Rect>> fromBottom_;
};

}  // namespace dbui
