#include "dbui/plant_care_dialog.h"

#include <QApplication>
#include <QIcon>
#include <QPalette>
#include <QPrinter>
#include <QWidget>
#include <algorithm>

#include "dbui/resource_image.h"
#include "platform/ui/resources.h"
#include "resources/ids.h"

namespace dbui {

namespace {

constexpr std::uint32_t kIconProgram = 128;
constexpr int kTitlePoints = 16;

QColor HeaderBackground() {
    return QApplication::palette().color(QPalette::Button);
}

std::string FontFace() {
    return ui::LoadString(res::str::DbPlantCareFontFace);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The view

CPlantCareView::CPlantCareView(const std::vector<PlantCareRecord>& records) : records_(records) {}

bool CPlantCareView::OnCreate() {
    if (!ui::ScrollView::OnCreate()) {
        return false;
    }
    const CareLayout& layout = ScreenLayout();
    const int rows = static_cast<int>(records_.size());
    SetScrollSizes({layout.leftMargin * 3 / 2 + layout.GridWidth() + layout.nameWidth,
                    layout.headerHeight + rows * layout.rowHeight + 2 * layout.topMargin},
                   {layout.monthWidth, layout.rowHeight});
    return true;
}

const CareLayout& CPlantCareView::ScreenLayout() {
    if (!screenValid_) {
        QImage probe(1, 1, QImage::Format_ARGB32);
        QPaintDevice* device = widget() != nullptr ? static_cast<QPaintDevice*>(widget()) : &probe;
        screen_ = MeasureCareLayout(*device, false, records_, FontFace());
        screenValid_ = true;
    }
    return screen_;
}

void CPlantCareView::OnDraw(QPainter& painter) {
    DrawCareCalendar(painter, ScreenLayout(), records_, 0, records_.size(), HeaderBackground());
}

void CPlantCareView::OnEraseBackground(QPainter& painter, const ui::Rect& client) {
    if (background_.isNull()) {
        background_ = QPixmap::fromImage(ProgramImage(res::img::DbPlantCareBackground));
    }
    if (background_.isNull()) {
        ui::ScrollView::OnEraseBackground(painter, client);
        return;
    }
    // The paper moves with the calendar.
    const ui::Point scroll = ScrollPosition();
    painter.drawTiledPixmap(
        ToQt(client), background_,
        QPoint(scroll.x % background_.width(), scroll.y % background_.height()));
}

void CPlantCareView::OnPaint(QPainter& painter, const ui::Rect& dirty) {
    ui::ScrollView::OnPaint(painter, dirty);
    // A thin frame sets the calendar off from the dialog.
    painter.setPen(QApplication::palette().color(QPalette::Mid));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(ToQt(ClientRect()).adjusted(0, 0, -1, -1));
}

bool CPlantCareView::OnPreparePrinting(ui::PrintInfo& info) {
    info.printer->setDocName(QString::fromStdString(texts_.title));
    printedRows_ = 0;
    return true;
}

void CPlantCareView::OnBeginPrinting(QPainter& painter, ui::PrintInfo& info) {
    (void)painter;
    printer_ = MeasureCareLayout(*info.printer, true, records_, FontFace());
    printRowsPerPage_ = CareRowsPerPage(printer_, info.pageRect.Height());
    const int rows = static_cast<int>(records_.size());
    info.minPage = 1;
    info.maxPage = std::max(1, (rows + printRowsPerPage_ - 1) / printRowsPerPage_);
}

void CPlantCareView::OnPrint(QPainter& painter, ui::PrintInfo& info) {
    const CareLayout& layout = printer_;
    const std::size_t first = static_cast<std::size_t>(info.currentPage - 1) *
                              static_cast<std::size_t>(printRowsPerPage_);
    const std::size_t last =
        std::min(records_.size(), first + static_cast<std::size_t>(printRowsPerPage_));
    const int rowsOnPage = first < last ? static_cast<int>(last - first) : 0;

    QFont titleFont(QString::fromStdString(FontFace()));
    titleFont.setPointSize(kTitlePoints);
    painter.save();
    painter.setFont(titleFont);
    painter.setPen(Qt::black);
    painter.drawText(QRect(layout.leftMargin, layout.topMargin / 2,
                           layout.nameWidth + layout.GridWidth(), 2 * layout.rowHeight),
                     Qt::AlignCenter | Qt::TextSingleLine, QString::fromStdString(texts_.title));
    painter.restore();

    DrawCareCalendar(painter, layout, records_, first, last, Qt::white);
    PrintLegend(painter, rowsOnPage);

    printedRows_ += static_cast<std::size_t>(rowsOnPage);
    // A page that printed no row would be followed by more of the same.
    if (rowsOnPage == 0 || printedRows_ >= records_.size()) {
        info.continuePrinting = false;
    }
}

void CPlantCareView::PrintLegend(QPainter& painter, int rowsOnPage) {
    const CareLayout& layout = printer_;
    const int lineStep = layout.textHeight + layout.textHeight / 5;
    int y = layout.topMargin + layout.headerHeight + (rowsOnPage + 1) * layout.rowHeight + 2 +
            layout.headerHeight;
    painter.save();
    painter.setFont(layout.font);
    painter.setPen(Qt::black);
    const auto line = [&](const std::string& text) {
        painter.drawText(QRect(layout.leftMargin, y, layout.nameWidth, layout.textHeight),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         QString::fromStdString(text));
    };
    line(ui::LoadString(res::str::DbPlantCareLegendHeading));
    for (int category = 0; category < kCareCategoryCount; ++category) {
        y += lineStep;
        line(texts_.legend[static_cast<std::size_t>(category)]);
        const int left = layout.GridLeft();
        DrawCareSample(painter, layout, left, left + 3 * layout.monthWidth,
                       y + layout.textHeight / 2, category);
    }
    painter.restore();
}

void CPlantCareView::OnEndPrinting(QPainter& painter, ui::PrintInfo& info) {
    (void)painter;
    (void)info;
    printer_ = CareLayout();
    printedRows_ = 0;
}

// ---------------------------------------------------------------------------------------------
// The dialog

CPlantCareDlg::CPlantCareDlg(ui::Window* parent, sql::Database* plants,
                             const std::vector<std::uint32_t>& numbers)
    : ui::Dialog(kTemplatePlantCare, parent), view_(records_) {
    if (plants != nullptr) {
        LoadPlantCareRecords(*plants, numbers, records_);
    }
}

CPlantCareDlg::~CPlantCareDlg() = default;

bool CPlantCareDlg::OnInitDialog() {
    const QImage icon = ProgramImage(kIconProgram);
    if (!icon.isNull()) {
        widget()->setWindowIcon(QIcon(QPixmap::fromImage(icon)));
    }
    CareCalendarTexts texts;
    texts.title = widget()->windowTitle().toStdString();
    for (int category = 0; category < kCareCategoryCount; ++category) {
        texts.legend[static_cast<std::size_t>(category)] =
            ItemText(kIdPlantCareLegendFirst + static_cast<std::uint32_t>(category));
    }
    view_.SetTexts(std::move(texts));
    view_.Create(this, {}, kIdPlantCareView, ui::kStyleChild | ui::kStyleVisible);

    const ui::Rect client = ClientRect();
    const ui::Rect ok = ItemRect(ui::kIdOk);
    columnFromRight_ = client.right - ok.left;
    for (std::uint32_t id : {static_cast<std::uint32_t>(ui::kIdOk), kIdPlantCarePrint}) {
        fromTop_.emplace_back(id, ItemRect(id));
    }
    for (std::uint32_t id = kIdPlantCareLegendFirst; id <= kIdPlantCareLegendHeading; ++id) {
        const ui::Rect r = ItemRect(id);
        fromBottom_.emplace_back(id, ui::Rect{r.left - client.right, r.top - client.bottom,
                                              r.right - client.right, r.bottom - client.bottom});
    }
    for (auto& [id, r] : fromTop_) {
        r = {r.left - client.right, r.top, r.right - client.right, r.bottom};
    }
    laidOut_ = true;
    Layout(client.GetSize());
    view_.SetFocus();
    return false;
}

void CPlantCareDlg::Layout(ui::Size client) {
    if (!laidOut_) {
        return;
    }
    for (const auto& [id, r] : fromTop_) {
        if (ui::Window* item = GetItem(id)) {
            item->Move({client.width + r.left, r.top, client.width + r.right, r.bottom});
        }
    }
    for (const auto& [id, r] : fromBottom_) {
        if (ui::Window* item = GetItem(id)) {
            item->Move({client.width + r.left, client.height + r.top, client.width + r.right,
                        client.height + r.bottom});
        }
    }
    // The view fills the rest, with the buttons' distance from the top as its margin.
    const int margin = fromTop_.empty() ? 10 : fromTop_.front().second.top;
    int columnLeft = client.width - columnFromRight_;
    for (const auto& [id, r] : fromBottom_) {
        // Each category's label has its sample bar to its left.
        const int bar = id == kIdPlantCareLegendHeading ? 0 : r.right - r.left;
        columnLeft = std::min(columnLeft, client.width + r.left - bar);
    }
    view_.Move({margin, margin, std::max(margin + 1, columnLeft - margin),
                std::max(margin + 1, client.height - margin)});
    Invalidate();
}

void CPlantCareDlg::OnSize(ui::Size client) {
    ui::Dialog::OnSize(client);
    Layout(client);
}

void CPlantCareDlg::OnPaint(QPainter& painter, const ui::Rect& dirty) {
    ui::Dialog::OnPaint(painter, dirty);
    // A sample of each category's bar, as wide as its label, to the label's left.
    const CareLayout& layout = view_.ScreenLayout();
    for (int category = 0; category < kCareCategoryCount; ++category) {
        const ui::Rect label =
            ItemRect(kIdPlantCareLegendFirst + static_cast<std::uint32_t>(category));
        if (label.IsEmpty()) {
            continue;
        }
        const int centre = (label.top + label.bottom) / 2;
        painter.setPen(Qt::black);
        DrawCareSample(painter, layout, label.left - label.Width(), label.left - 4, centre,
                       category);
    }
}

bool CPlantCareDlg::OnCommand(ui::CommandId id) {
    if (id == kIdPlantCarePrint) {
        view_.Send(ui::kCommandMessage, res::cmd::FilePrint);
        return true;
    }
    return ui::Dialog::OnCommand(id);
}

void CPlantCareDlg::OnDestroy() {
    view_.Destroy();
    ui::Dialog::OnDestroy();
}

}  // namespace dbui
