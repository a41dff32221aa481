#include "dbui/plant_search_dialog.h"

#include <QCheckBox>
#include <QCollator>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QTreeWidget>
#include <algorithm>
#include <filesystem>

#include "database/cache.h"
#include "database/manager.h"
#include "dbui/plant_details_dialog.h"
#include "dbui/plant_handover.h"
#include "dbui/plant_media.h"
#include "dbui/plant_values.h"
#include "framework/app.h"
#include "platform/base/format.h"
#include "platform/sql/database.h"
#include "platform/ui/input.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resources.h"
#include "resources/ids.h"

namespace dbui {
namespace {

struct CodedCombo {
    std::uint32_t id;
    PlantCode code;
    PlantValueTable table;
};
constexpr std::array<CodedCombo, kPlantCodeCount> kCodedCombos = {{
    {kIdPlantFlowerColour, kFlowerColour, PlantValueTable::kFlowerColour},
    {kIdPlantSoil, kSoil, PlantValueTable::kSoil},
    {kIdPlantLifeForm, kLifeForm, PlantValueTable::kLifeForm},
    {kIdPlantGroup, kGroup, PlantValueTable::kGroup},
    {kIdPlantLight, kLight, PlantValueTable::kLight},
    {kIdPlantWater, kWater, PlantValueTable::kWater},
    {kIdPlantNutrients, kNutrients, PlantValueTable::kNutrients},
    {kIdPlantClimateZone, kClimateZone, PlantValueTable::kClimateZone},
}};

constexpr std::array<std::uint32_t, kPlantMonthCount> kMonthCombos = {
    kIdPlantFloweringFrom, kIdPlantFloweringTo, kIdPlantSowingFrom,
    kIdPlantSowingTo,      kIdPlantHarvestFrom, kIdPlantHarvestTo};

constexpr std::array<std::uint32_t, kPlantSizeCount> kSizeEdits = {
    kIdPlantHeightFrom, kIdPlantHeightTo, kIdPlantDiameterFrom, kIdPlantDiameterTo};

constexpr std::array<std::uint32_t, kPlantPropertyCount> kYesBoxes = {
    kIdPlantCutFlowerYes, kIdPlantPoisonousYes, kIdPlantFragrantYes, kIdPlantEasyCareYes};

struct FrostBox {
    std::uint32_t id;
    std::uint32_t bit;
};
constexpr std::array<FrostBox, 3> kFrostBoxes = {{{kIdPlantFrostHardy, kFrostHardy},
                                                  {kIdPlantFrostNotHardy, kFrostNotHardy},
                                                  {kIdPlantFrostPartly, kFrostPartlyHardy}}};

constexpr std::array<std::uint32_t, kPlantResultColumnCount> kColumnHeaders = {
    res::str::PlantColumnObject, res::str::PlantColumnLatinName, res::str::PlantColumnGermanName,
    res::str::PlantColumnLatinFamily, res::str::PlantColumnGermanFamily};

constexpr const char* kSelectRows =
    "SELECT NR, [Art (lateinisch)], [Art (deutsch)], [Familie (lateinisch)], "
    "[Familie (deutsch)]";

bool IsYesNoBox(std::uint32_t id) {
    return id >= kIdPlantCutFlowerYes && id <= kIdPlantEasyCareYes + 1;
}

PlantAnswerTexts StoredAnswers() {
    return {ui::LoadString(res::str::PlantYes), ui::LoadString(res::str::PlantNo),
            ui::LoadString(res::str::PlantFrostPartly)};
}

std::uint32_t ComboValue(const QComboBox* combo) {
    if (combo == nullptr || combo->currentIndex() <= 0) {
        return 0;
    }
    return combo->currentData().toUInt();
}

// NR is stored as a floating value; it is taken truncated.
std::uint32_t NumberOf(const sql::Statement& row, int column) {
    if (const auto value = row.GetDouble(column)) {
        return *value > 0 ? static_cast<std::uint32_t>(*value) : 0;
    }
    const auto value = row.GetLong(column).value_or(0);
    return value > 0 ? static_cast<std::uint32_t>(value) : 0;
}

// The mark of a plant with an object: the application's object picture over white.
QIcon ObjectIcon() {
    QPixmap pixmap(20, 14);
    pixmap.fill(Qt::white);
    const QImage image = ui::Resources::Get().Image(res::img::PlantObjectMark, {20, 14});
    if (!image.isNull()) {
        QPainter painter(&pixmap);
        painter.drawImage(QRect(0, 0, 20, 14), image);
    }
    return QIcon(pixmap);
}

}  // namespace

CPflanzenDBDlg::CPflanzenDBDlg(ui::Window* parent, database::CZDBDatabase* database,
                               std::vector<std::string>* taken, std::string takeCaption,
                               sql::Database* plants, std::uint32_t titleId,
                               std::uint32_t pictureFilter)
    : framework::CZFDialogImpl(kTemplatePlantSearch, parent),
      database_(database),
      plants_(plants),
      taken_(taken),
      takeCaption_(std::move(takeCaption)),
      titleId_(titleId),
      pictureFilter_(pictureFilter) {}

CPflanzenDBDlg::~CPflanzenDBDlg() {
    Destroy();
}

void CPflanzenDBDlg::OnDestroy() {
    database_ = {};
    plants_ = nullptr;
    ownedPlants_.reset();
    framework::CZFDialogImpl::OnDestroy();
}

QComboBox* CPflanzenDBDlg::Combo(std::uint32_t id) const {
    return qobject_cast<QComboBox*>(ItemWidget(id));
}

QTreeWidget* CPflanzenDBDlg::List() const {
    return qobject_cast<QTreeWidget*>(ItemWidget(kIdPlantResults));
}

bool CPflanzenDBDlg::OnInitDialog() {
    const bool result = framework::CZFDialogImpl::OnInitDialog();
    if (titleId_ != 0) {
        if (const std::string title = ui::LoadString(titleId_); !title.empty()) {
            SetText(title);
        }
    }
    if (!FindEncyclopaedia()) {
        EndDialog(ui::kIdCancel);
        return result;
    }
    if (pictureFilter_ != kPlantsAnyPicture && !HasPlantTable("Images")) {
        pictureFilter_ = kPlantsAnyPicture;
        EndDialog(ui::kIdCancel);
        return result;
    }
    SetItemText(kIdPlantTake, takeCaption_);
    ShowItem(kIdPlantTake, !takeCaption_.empty());
    EnableItem(kIdPlantTake, false);
    EnableItem(kIdPlantDetails, false);
    FillCombos();
    SetUpResultList();
    FillNameCombo(kIdPlantLatinName, "[Art (lateinisch)]");
    FillNameCombo(kIdPlantGermanName, "[Art (deutsch)]");
    ConnectNameCombos();
    ConnectList();
    return result;
}

// The plants come from the given encyclopaedia, else from the one the library names, else
// from the first one among the open libraries.
bool CPflanzenDBDlg::FindEncyclopaedia() {
    if (plants_ != nullptr) {
        return true;
    }
    framework::CZFWinAppImpl* app = framework::ZFGetApp();
    database::CZDBManager* manager = app != nullptr ? app->GetDatabaseManager() : nullptr;
    if (manager == nullptr) {
        return false;
    }
    std::vector<database::CZDBManager::DBDescription> listed;
    manager->ListDatabases(listed);
    if (!database_) {
        database_ = database::DBRef<database::CZDBDatabase>::Adopt(manager->GetCache());
        for (const auto& description : listed) {
            if (description.Flags & database::kEncyclopaedia) {
                std::string folder;
                plants_ = manager->GetEncyclopaedia(description.DBID, folder);
                databasePath_ = folder;
                break;
            }
        }
        return plants_ != nullptr;
    }
    const std::uint32_t id = database_->GetDatabaseId();
    for (const auto& description : listed) {
        const bool owner =
            id != 0 ? description.DBID == id : (description.Flags & database::kEncyclopaedia) != 0;
        if (owner) {
            ownedPlants_ = OpenEncyclopaediaDatabase(description.Path, this);
            databasePath_ = std::filesystem::path(description.Path).parent_path().string();
            break;
        }
    }
    plants_ = ownedPlants_.get();
    return plants_ != nullptr;
}

bool CPflanzenDBDlg::HasPlantTable(const char* table) const {
    if (plants_ == nullptr || !plants_->TableExists(table)) {
        return false;
    }
    // An empty table counts: it is where the first picture or sound goes, and the searches by
    // picture work on it.
    return plants_->QueryLong("SELECT COUNT(*) FROM " + sql::Database::QuoteIdentifier(table))
        .has_value();
}

void CPflanzenDBDlg::FillCombos() {
    const QString none = QString::fromStdString(ui::LoadString(res::str::PlantAnyValue));
    for (const CodedCombo& coded : kCodedCombos) {
        if (QComboBox* combo = Combo(coded.id)) {
            combo->clear();
            combo->addItem(none, 0u);
            const auto ids = PlantValueStringIds(coded.table);
            for (std::uint32_t value = 1; value <= ids.size(); ++value) {
                combo->addItem(QString::fromStdString(ui::LoadString(ids[value - 1])), value);
            }
            combo->setCurrentIndex(0);
        }
    }
    for (const std::uint32_t id : kMonthCombos) {
        if (QComboBox* combo = Combo(id)) {
            combo->clear();
            combo->addItem(none, 0u);
            for (std::uint32_t month = 1; month <= 12; ++month) {
                std::string name;
                GetMonthName(static_cast<int>(month), name);
                combo->addItem(QString::fromStdString(name), month);
            }
            combo->setCurrentIndex(0);
        }
    }
}

void CPflanzenDBDlg::FillNameCombo(std::uint32_t id, const char* column) {
    QComboBox* combo = Combo(id);
    if (combo == nullptr) {
        return;
    }
    const QuietChanges quiet(this);
    const QSignalBlocker block(combo);
    combo->clear();
    auto names =
        plants_->Query("SELECT DISTINCT " + std::string(column) + ",NR FROM Tabelle1 WHERE " +
                           column + " > ? ORDER BY " + column + ";",
                       {std::string()});
    while (names.Step()) {
        combo->addItem(QString::fromStdString(names.GetText(0).value_or("")), NumberOf(names, 1));
    }
    combo->setCurrentIndex(-1);
    combo->setEditText({});
}

void CPflanzenDBDlg::SetUpResultList() {
    QTreeWidget* list = List();
    if (list == nullptr) {
        return;
    }
    list->setColumnCount(kPlantResultColumnCount);
    list->setRootIsDecorated(false);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    list->setIconSize(QSize(20, 14));
    QStringList headers;
    for (const std::uint32_t id : kColumnHeaders) {
        headers << QString::fromStdString(ui::LoadString(id));
    }
    list->setHeaderLabels(headers);
    list->headerItem()->setTextAlignment(kPlantColumnObject, Qt::AlignCenter);
    const int iconWidth = QFontMetrics(list->font()).height() > 16 ? 35 : 30;
    const int textWidth = (ItemRect(kIdPlantResults).Width() - 2 * list->frameWidth() - iconWidth -
                           list->verticalScrollBar()->sizeHint().width() - 2) /
                          (kPlantResultColumnCount - 1);
    list->setColumnWidth(kPlantColumnObject, iconWidth);
    for (int column = kPlantColumnLatinName; column < kPlantResultColumnCount; ++column) {
        list->setColumnWidth(column, std::max(textWidth, 40));
    }
    list->header()->setSectionsClickable(true);
}

void CPflanzenDBDlg::ConnectList() {
    QTreeWidget* list = List();
    if (list == nullptr) {
        return;
    }
    QObject::connect(list, &QTreeWidget::currentItemChanged, list, [this] { OnRowChanged(); });
    QObject::connect(list, &QTreeWidget::itemDoubleClicked, list, [this] { ShowDetails(); });
    QObject::connect(list, &QTreeWidget::customContextMenuRequested, list,
                     [this](const QPoint& click) { OnContextMenu(click); });
    QObject::connect(list->header(), &QHeaderView::sectionClicked, list,
                     [this](int column) { SortRows(column); });
}

void CPflanzenDBDlg::ConnectNameCombos() {
    for (const std::uint32_t id : {kIdPlantGermanName, kIdPlantLatinName}) {
        QComboBox* combo = Combo(id);
        if (combo == nullptr) {
            continue;
        }
        QObject::connect(combo, &QComboBox::editTextChanged, combo,
                         [this, id] { OnNameTyped(id); });
        QObject::connect(combo, &QComboBox::activated, combo,
                         [this, id](int index) { OnNameChosen(id, index); });
    }
}

// Typing one name forgets the other and what the last search listed.
void CPflanzenDBDlg::OnNameTyped(std::uint32_t id) {
    if (syncingNames_) {
        return;
    }
    syncingNames_ = true;
    const std::uint32_t other = id == kIdPlantGermanName ? kIdPlantLatinName : kIdPlantGermanName;
    if (QComboBox* combo = Combo(other)) {
        combo->setEditText({});
    }
    rows_.clear();
    ShowRows();
    syncingNames_ = false;
}

// A name chosen from the list lists exactly that plant.
void CPflanzenDBDlg::OnNameChosen(std::uint32_t id, int index) {
    QComboBox* combo = Combo(id);
    if (combo == nullptr || index < 0) {
        return;
    }
    OnNameTyped(id);
    const std::uint32_t number = combo->itemData(index).toUInt();
    RunPlantSearch({"NR=?", {std::int64_t{number}}});
}

void CPflanzenDBDlg::OnControlChanged(std::uint32_t id) {
    if (!IsYesNoBox(id)) {
        framework::CZFDialogImpl::OnControlChanged(id);
        return;
    }
    // Each yes/no pair is one answer: ticking one clears the other, clearing one clears both.
    const std::uint32_t yes = id & ~1u;
    const QuietChanges quiet(this);
    if (IsItemChecked(id)) {
        CheckItem(id == yes ? yes + 1 : yes, false);
    } else {
        CheckItem(yes, false);
        CheckItem(yes + 1, false);
    }
}

PlantCriteria CPflanzenDBDlg::ReadCriteria() const {
    PlantCriteria criteria;
    criteria.germanName = ItemText(kIdPlantGermanName);
    criteria.latinName = ItemText(kIdPlantLatinName);
    for (std::size_t size = 0; size < kSizeEdits.size(); ++size) {
        criteria.sizes[size] = ItemText(kSizeEdits[size]);
    }
    for (const FrostBox& box : kFrostBoxes) {
        criteria.frost |= IsItemChecked(box.id) ? box.bit : 0;
    }
    for (std::size_t property = 0; property < kYesBoxes.size(); ++property) {
        const std::uint32_t yes = kYesBoxes[property];
        criteria.properties[property] = IsItemChecked(yes)       ? PlantAnswer::kYes
                                        : IsItemChecked(yes + 1) ? PlantAnswer::kNo
                                                                 : PlantAnswer::kAny;
    }
    for (std::size_t month = 0; month < kMonthCombos.size(); ++month) {
        criteria.months[month] = ComboValue(Combo(kMonthCombos[month]));
    }
    for (const CodedCombo& coded : kCodedCombos) {
        criteria.codes[static_cast<std::size_t>(coded.code)] = ComboValue(Combo(coded.id));
    }
    return criteria;
}

std::optional<PlantCondition> CPflanzenDBDlg::BuildPlantQuery() {
    const PlantCriteria criteria = ReadCriteria();
    PlantSize refused = kHeightFrom;
    auto condition = BuildPlantCondition(criteria, StoredAnswers(), &refused);
    if (!condition) {
        const std::uint32_t edit = kSizeEdits[static_cast<std::size_t>(refused)];
        ui::MessageBox(
            this,
            base::Format(ui::LoadString(res::str::PlantSizeNotANumber), ItemText(edit).c_str()),
            ui::kMbOk | ui::kMbIconWarning);
        if (QWidget* widget = ItemWidget(edit)) {
            widget->setFocus();
        }
    }
    return condition;
}

void CPflanzenDBDlg::Search() {
    if (const auto condition = BuildPlantQuery()) {
        RunPlantSearch(*condition);
    }
}

void CPflanzenDBDlg::RunPlantSearch(const PlantCondition& condition) {
    if (plants_ == nullptr) {
        return;
    }
    const std::string tail = PlantSearchTail(condition.text, pictureFilter_);
    const auto count = plants_->QueryLong("SELECT COUNT(*)" + tail, condition.args).value_or(0);
    rows_.clear();
    {
        const ui::WaitCursor wait;
        auto found = plants_->Query(kSelectRows + tail, condition.args);
        QElapsedTimer sinceRepaint;
        sinceRepaint.start();
        while (static_cast<std::int64_t>(rows_.size()) < count && found.Step()) {
            Row row;
            row.number = NumberOf(found, 0);
            row.record.EncycRef = row.number;
            row.record.DBID = 0;
            row.record.ID = 0;
            for (int column = kPlantColumnLatinName; column < kPlantResultColumnCount; ++column) {
                row.texts[static_cast<std::size_t>(column)] = found.GetText(column).value_or("");
            }
            rows_.push_back(std::move(row));
            if (QTreeWidget* list = List();
                list != nullptr && (rows_.size() <= 10 || sinceRepaint.elapsed() > 250)) {
                list->viewport()->update();
                sinceRepaint.restart();
            }
        }
    }
    MarkObjects();
    if (rows_.size() > 1) {
        SortRows(kPlantColumnGermanName);
    } else {
        ShowRows();
    }
    if (rows_.size() == 1) {
        MarkRow(0);
    }
}

// Plants with an object in the library take its reference and show the mark.
void CPflanzenDBDlg::MarkObjects() {
    if (rows_.empty() || !database_) {
        return;
    }
    database::CZDBDatabase* owner = database_.get();
    if (auto* cache = dynamic_cast<database::CZDBCache*>(owner)) {
        owner = cache->DatabaseOfEncyclopaedia(plants_);
    }
    if (owner == nullptr) {
        return;
    }
    std::vector<std::uint32_t> numbers;
    for (const Row& row : rows_) {
        numbers.push_back(row.number);
    }
    base::zoruVector<database::DBEncyID> references;
    owner->GetEncyclopaediaRefs(numbers, references);
    for (const database::DBEncyID& reference : references) {
        for (Row& row : rows_) {
            if (row.number == reference.EncycRef && row.record.ID == 0) {
                row.record = reference;
            }
        }
    }
}

void CPflanzenDBDlg::SortRows(int column) {
    if (column < 0 || column >= kPlantResultColumnCount) {
        return;
    }
    const std::uint32_t marked =
        MarkedRow() >= 0 ? rows_[static_cast<std::size_t>(MarkedRow())].number : 0;
    if (column == kPlantColumnObject) {
        std::stable_sort(rows_.begin(), rows_.end(), [](const Row& a, const Row& b) {
            return (a.record.ID != 0) > (b.record.ID != 0);
        });
    } else {
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        const auto index = static_cast<std::size_t>(column);
        std::stable_sort(rows_.begin(), rows_.end(), [&](const Row& a, const Row& b) {
            return collator.compare(QString::fromStdString(a.texts[index]),
                                    QString::fromStdString(b.texts[index])) < 0;
        });
    }
    ShowRows();
    for (std::size_t row = 0; marked != 0 && row < rows_.size(); ++row) {
        if (rows_[row].number == marked) {
            MarkRow(static_cast<int>(row));
        }
    }
}

void CPflanzenDBDlg::ShowRows() {
    QTreeWidget* list = List();
    if (list == nullptr) {
        return;
    }
    const QIcon mark = ObjectIcon();
    list->clear();
    for (std::size_t index = 0; index < rows_.size(); ++index) {
        const Row& row = rows_[index];
        auto* item = new QTreeWidgetItem(list);
        for (int column = kPlantColumnLatinName; column < kPlantResultColumnCount; ++column) {
            item->setText(column,
                          QString::fromStdString(row.texts[static_cast<std::size_t>(column)]));
        }
        if (row.record.ID != 0) {
            item->setIcon(kPlantColumnObject, mark);
        }
        item->setData(kPlantColumnObject, Qt::UserRole, static_cast<int>(index));
    }
    OnRowChanged();
}

int CPflanzenDBDlg::RowCount() const {
    return static_cast<int>(rows_.size());
}

std::string CPflanzenDBDlg::RowText(int row, int column) const {
    const QTreeWidget* list = List();
    const QTreeWidgetItem* item = list != nullptr ? list->topLevelItem(row) : nullptr;
    return item != nullptr ? item->text(column).toStdString() : std::string();
}

bool CPflanzenDBDlg::RowHasObject(int row) const {
    return row >= 0 && row < RowCount() && rows_[static_cast<std::size_t>(row)].record.ID != 0;
}

std::uint32_t CPflanzenDBDlg::RowNumber(int row) const {
    return row >= 0 && row < RowCount() ? rows_[static_cast<std::size_t>(row)].number : 0;
}

int CPflanzenDBDlg::MarkedRow() const {
    const QTreeWidget* list = List();
    if (list == nullptr || list->currentItem() == nullptr || !list->currentItem()->isSelected()) {
        return -1;
    }
    return list->indexOfTopLevelItem(list->currentItem());
}

void CPflanzenDBDlg::MarkRow(int row) {
    if (QTreeWidget* list = List()) {
        if (QTreeWidgetItem* item = list->topLevelItem(row)) {
            list->setCurrentItem(item);
            item->setSelected(true);
            list->scrollToItem(item);
        }
    }
    OnRowChanged();
}

void CPflanzenDBDlg::OnRowChanged() {
    const int marked = MarkedRow();
    EnableItem(kIdPlantDetails, marked >= 0);
    if (!takeCaption_.empty() && !rows_.empty()) {
        EnableItem(kIdPlantTake, marked >= 0 && RowNumber(marked) > 0);
    } else if (rows_.empty()) {
        EnableItem(kIdPlantTake, false);
    }
}

void CPflanzenDBDlg::Take() {
    const int marked = MarkedRow();
    if (marked < 0) {
        return;
    }
    if (taken_ != nullptr) {
        const Row& row = rows_[static_cast<std::size_t>(marked)];
        AppendTakenPlant(*taken_, {{row.record.DBID, row.record.ID}, row.number});
    }
    OnCancel();
}

void CPflanzenDBDlg::ShowDetails() {
    const int marked = MarkedRow();
    if (marked < 0 || plants_ == nullptr) {
        return;
    }
    const Row& row = rows_[static_cast<std::size_t>(marked)];
    database::DBObjID object;
    object.DBID = row.record.DBID;
    object.ID = row.record.ID;
    // A plant taken there is handed over as here, and this search closes with it.
    CPflanzenDetailsDlg details(database_.get(), plants_, object, row.number, this, taken_,
                                takeCaption_, databasePath_, true);
    details.DoModal();
}

void CPflanzenDBDlg::Reset() {
    rows_.clear();
    ShowRows();
    EnableItem(kIdPlantDetails, false);
    {
        const QuietChanges quiet(this);
        syncingNames_ = true;
        for (const std::uint32_t id : {kIdPlantGermanName, kIdPlantLatinName}) {
            if (QComboBox* combo = Combo(id)) {
                combo->setCurrentIndex(-1);
                combo->setEditText({});
            }
        }
        syncingNames_ = false;
        for (const CodedCombo& coded : kCodedCombos) {
            if (QComboBox* combo = Combo(coded.id)) {
                combo->setCurrentIndex(0);
            }
        }
        for (const std::uint32_t id : kMonthCombos) {
            if (QComboBox* combo = Combo(id)) {
                combo->setCurrentIndex(0);
            }
        }
        for (std::uint32_t id = kIdPlantCutFlowerYes; id <= kIdPlantEasyCareYes + 1; ++id) {
            CheckItem(id, false);
        }
        // The frost boxes are criteria like the others: a reset clears them too.
        for (const FrostBox& box : kFrostBoxes) {
            CheckItem(box.id, false);
        }
        for (const std::uint32_t id : kSizeEdits) {
            SetItemText(id, "");
        }
    }
}

std::vector<std::uint32_t> CPflanzenDBDlg::RowCommands() {
    std::vector<std::uint32_t> commands;
    if (plants_ == nullptr || plants_->readOnly() || MarkedRow() < 0) {
        return commands;
    }
    commands.push_back(kPlantRowDetails);
    if (HasPlantTable("Images")) {
        commands.insert(commands.end(),
                        {kPlantRowImportPicture, kPlantRowUsePictureOfOther, kPlantRowLendPicture});
    }
    if (HasPlantTable("Audio")) {
        commands.insert(commands.end(), {kPlantRowRemoveSound, kPlantRowImportSound});
    }
    return commands;
}

void CPflanzenDBDlg::OnContextMenu(const QPoint& click) {
    // The menu is the clicked row's; a click beside the rows opens none.
    QTreeWidget* list = List();
    QTreeWidgetItem* row = list != nullptr ? list->itemAt(click) : nullptr;
    if (row == nullptr) {
        return;
    }
    MarkRow(list->indexOfTopLevelItem(row));
    const std::vector<std::uint32_t> commands = RowCommands();
    if (commands.empty()) {
        return;
    }
    const QPoint screen = list->viewport()->mapToGlobal(click);
    auto menu = std::make_shared<ui::Menu>();
    for (const std::uint32_t command : commands) {
        menu->Append(ui::MenuItem::Command(command, ui::LoadString(command)));
    }
    const ui::CommandId chosen =
        ui::TrackPopupMenu(menu, {screen.x(), screen.y()}, nullptr, /*returnCommand=*/true);
    if (chosen != 0) {
        RunRowCommand(chosen);
    }
}

void CPflanzenDBDlg::RunRowCommand(std::uint32_t command) {
    const int marked = MarkedRow();
    if (marked < 0 || plants_ == nullptr) {
        return;
    }
    const std::uint32_t number = RowNumber(marked);
    struct MediaOfRow {
        std::uint32_t row;
        PlantMediaCommand media;
    };
    static constexpr MediaOfRow kMedia[] = {
        {kPlantRowImportPicture, PlantMediaCommand::kImportPicture},
        {kPlantRowUsePictureOfOther, PlantMediaCommand::kUsePictureOfOther},
        {kPlantRowLendPicture, PlantMediaCommand::kLendPictureToOther},
        {kPlantRowRemoveSound, PlantMediaCommand::kRemoveSound},
        {kPlantRowImportSound, PlantMediaCommand::kImportSound},
    };
    if (command == kPlantRowDetails) {
        ShowDetails();
        return;
    }
    for (const MediaOfRow& entry : kMedia) {
        if (entry.row == command) {
            RunPlantMediaCommand(this, static_cast<unsigned>(entry.media), database_.get(),
                                 *plants_, number);
        }
    }
}

bool CPflanzenDBDlg::OnCommand(ui::CommandId id) {
    switch (id) {
        case kIdPlantReset:
            Reset();
            return true;
        case kIdPlantSearch:
            Search();
            return true;
        case kIdPlantTake:
            Take();
            return true;
        case kIdPlantDetails:
            ShowDetails();
            return true;
        default:
            return framework::CZFDialogImpl::OnCommand(id);
    }
}

}  // namespace dbui
