#include "dbui/plant_details_dialog.h"

#include <QAbstractButton>
#include <QFile>
#include <QHeaderView>
#include <QTabWidget>
#include <QTextStream>
#include <QTreeWidget>
#include <algorithm>
#include <filesystem>

#include "database/database.h"
#include "database/value_encoding.h"
#include "dbui/plant_details_values.h"
#include "dbui/plant_fields.h"
#include "dbui/plant_handover.h"
#include "dbui/plant_image_buttons.h"
#include "dbui/range_display.h"
#include "dbui/resource_image.h"
#include "dbui/sound_player.h"
#include "engine_client/viewer.h"
#include "framework/expression.h"
#include "platform/base/format.h"
#include "platform/base/stored_name.h"
#include "platform/image/qimage_bridge.h"
#include "platform/sql/database.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resources.h"
#include "resources/ids.h"

namespace dbui {

namespace {

namespace fs = std::filesystem;

// Positions of the fields in a row of "Tabelle1".
enum PlantField : int {
    kFieldLatinName = 1,
    kFieldGermanName = 2,
    kFieldLatinFamily = 3,
    kFieldGermanFamily = 4,
    kFieldGroup = 5,
    kFieldLifeForm = 6,
    kFieldOrigin = 7,
    kFieldHeightFrom = 8,
    kFieldHeightTo = 9,
    kFieldDiameterFrom = 10,
    kFieldDiameterTo = 11,
    kFieldFlowerColours = 12,
    kFieldFloweringFrom = 13,
    kFieldFloweringTo = 14,
    kFieldLocation = 15,
    kFieldCutFlower = 16,
    kFieldPoisonous = 17,
    kFieldPropagation = 18,
    kFieldSowingFrom = 19,
    kFieldSowingTo = 20,
    kFieldFragrant = 21,
    kFieldLight = 22,
    kFieldWinterHardy = 23,
    kFieldSoil = 24,
    kFieldCare = 25,
    kFieldUses = 26,
    kFieldPlantingFrom = 27,
    kFieldPlantingTo = 28,
    kFieldHarvestFrom = 29,
    kFieldHarvestTo = 30,
    kFieldWater = 31,
    kFieldNutrients = 32,
    kFieldPests = 33,
    kFieldRemarks = 34,
    kFieldPictureOf = 36,
    kFieldClimateZone = 38,
    kFieldEasyCare = 39,
};

constexpr int kGroupCount = 8;

std::string String(std::uint32_t id) {
    return ui::LoadString(id);
}

// A picture from the "Images" table: the bytes of a picture file, or a picture stored in the
// library's own encoding.
QImage DecodePlantPicture(const std::vector<std::uint8_t>& bytes) {
    QImage picture;
    if (picture.loadFromData(bytes.data(), static_cast<int>(bytes.size()))) {
        return picture;
    }
    if (auto decoded = database::DecodeLongBinary(bytes)) {
        if (database::Preview preview = database::DecodeStoredImage(*decoded)) {
            return image::ToQImage(*preview);
        }
    }
    return {};
}

// The first file of a folder whose name matches prefix*suffix, ignoring case.
std::optional<fs::path> FirstMatchingFile(const fs::path& folder, const std::string& prefix,
                                          const std::string& suffix) {
    std::error_code error;
    if (!fs::is_directory(folder, error)) {
        return std::nullopt;
    }
    std::vector<fs::path> matches;
    const QString head = QString::fromStdString(prefix);
    const QString tail = QString::fromStdString(suffix);
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        const QString name = QString::fromStdString(entry.path().filename().string());
        if (entry.is_regular_file(error) && name.startsWith(head, Qt::CaseInsensitive) &&
            name.endsWith(tail, Qt::CaseInsensitive) && name.size() >= head.size() + tail.size()) {
            matches.push_back(entry.path());
        }
    }
    if (matches.empty()) {
        return std::nullopt;
    }
    return *std::min_element(matches.begin(), matches.end());
}

// A file or folder below the root, its name matched ignoring case.
std::optional<fs::path> FindBelow(const fs::path& root, const std::string& name) {
    if (root.empty() || name.empty()) {
        return std::nullopt;
    }
    return base::ResolveStoredName(name, root);
}

}  // namespace

std::string PlantMediaRoot() {
    static std::string root;
    if (!root.empty()) {
        return root;
    }
    QFile mounts(QStringLiteral("/proc/self/mounts"));
    if (!mounts.open(QIODevice::ReadOnly)) {
        return root;
    }
    const std::string folder = String(res::str::PlantMediaPictureFolder);
    QTextStream lines(&mounts);
    for (QString line = lines.readLine(); !line.isNull(); line = lines.readLine()) {
        const QStringList parts = line.split(' ');
        if (parts.size() < 3 ||
            (parts[2] != QLatin1String("iso9660") && parts[2] != QLatin1String("udf"))) {
            continue;
        }
        // Blanks in a mount point are written as octal escapes.
        QString point = parts[1];
        point.replace(QLatin1String("\\040"), QLatin1String(" "));
        if (FindBelow(point.toStdString(), folder)) {
            root = point.toStdString();
            break;
        }
    }
    return root;
}

CPflanzenDetailsDlg::CPflanzenDetailsDlg(database::CZDBDatabase* database, sql::Database* plants,
                                         const database::DBObjID& object, std::uint32_t number,
                                         ui::Window* parent, std::vector<std::string>* results,
                                         std::string takeCaption, std::string databasePath,
                                         bool closeParentOnTake)
    : framework::CZFDialogImpl(kTemplatePlantDetails, parent),
      database_(database),
      plants_(plants),
      object_(object),
      number_(number),
      results_(results),
      takeCaption_(std::move(takeCaption)),
      databasePath_(std::move(databasePath)),
      closeParentOnTake_(closeParentOnTake) {}

CPflanzenDetailsDlg::~CPflanzenDetailsDlg() {
    if (sound_ != nullptr) {
        sound_->Stop();
    }
    if (preview_ != nullptr) {
        preview_->Release();
        preview_ = nullptr;
    }
}

void CPflanzenDetailsDlg::CreateControls() {
    constexpr std::uint32_t kNoImages[framework::CZFImageButton::kStateCount] = {};
    heightClassButton_ = AddImageButton(kIdDetailsHeightClass, kNoImages);
    groupButton_ = AddImageButton(kIdDetailsGroupImage, kNoImages);
    for (const PlantBarControls& bar :
         {kFloweringBar, kHarvestBar, kSowingBar, kWaterBar, kLightBar, kNutrientBar}) {
        bars_.emplace_back(
            bar.bar, AddControl(std::make_unique<CBmpRangeDisplay>(), bar.bar, kNotInProfile));
    }
    picture_ = AddControl(std::make_unique<CZFImageTextButton>(), kIdDetailsPicture, kNotInProfile);
    flowerColourButton_ = AddControl(std::make_unique<CZFCustomImageButton>(),
                                     kIdDetailsFlowerColours, kNotInProfile);
    for (std::uint32_t id : {kFragrantControls.image, kPoisonousControls.image,
                             kCutFlowerControls.image, kIdDetailsHardinessImage}) {
        yesNoImages_.emplace_back(
            id, AddControl(std::make_unique<CZFDimImageButton>(), id, kNotInProfile));
    }
    playButton_ = AddImageButton(kIdDetailsPlaySound, kNoImages);
    AddStringEdit(4235, names_[0]);
    AddStringEdit(4236, names_[1]);
    AddStringEdit(4237, names_[2]);
    AddStringEdit(4238, names_[3]);
}

bool CPflanzenDetailsDlg::OnInitDialog() {
    std::uint32_t pictureNumber = 0;
    sql::Statement row;
    if (plants_ != nullptr) {
        row = plants_->Query("SELECT * FROM Tabelle1 WHERE NR=?;",
                             {static_cast<std::int64_t>(number_)});
    }
    const bool found = row.ok() && row.Step();
    if (found) {
        names_ = {PlantFieldText(row, kFieldGermanName), PlantFieldText(row, kFieldLatinName),
                  PlantFieldText(row, kFieldGermanFamily), PlantFieldText(row, kFieldLatinFamily)};
        pictureNumber =
            static_cast<std::uint32_t>(std::max(0, PlantFieldInteger(row, kFieldPictureOf)));
    }
    // The controls take over their items here: nothing may touch an item before.
    const bool focusLeft = framework::CZFDialogImpl::OnInitDialog();
    SetAllStates(*playButton_, ProgramImage(res::img::PlantPlaySound));
    ShowItem(kIdDetailsPlaySound, false);
    const ui::Rect pictureRect = ItemRect(kIdDetailsPicture);
    picture_->SetFitSize(QSize(pictureRect.Width() - 8, pictureRect.Height() - 8));
    const bool canTake = results_ != nullptr && !takeCaption_.empty() && object_.ID != 0;
    if (canTake) {
        SetItemText(kIdDetailsTake, takeCaption_);
    }
    ShowItem(kIdDetailsTake, canTake);
    if (found) {
        ShowRecord(row);
    }
    hasPicture_ = LoadPlantMedia(pictureNumber);
    BuildTabs();
    if (found) {
        FillProperties(row);
    }
    return focusLeft;
}

void CPflanzenDetailsDlg::ShowRecord(const sql::Statement& row) {
    ShowMonthBar(row, kFieldFloweringFrom, kFieldFloweringTo, kFloweringBar,
                 res::img::PlantFloweringMonths);
    ShowMonthBar(row, kFieldHarvestFrom, kFieldHarvestTo, kHarvestBar,
                 res::img::PlantHarvestMonths);
    ShowMonthBar(row, kFieldSowingFrom, kFieldSowingTo, kSowingBar, res::img::PlantSowingMonths);
    ShowGradedBar(row, kFieldWater, PlantValueTable::kWater, kWaterBar, res::img::PlantWaterScale);
    ShowGradedBar(row, kFieldLight, PlantValueTable::kLight, kLightBar, res::img::PlantLightScale);
    ShowGradedBar(row, kFieldNutrients, PlantValueTable::kNutrients, kNutrientBar,
                  res::img::PlantNutrientScale);
    ShowSizes(row);
    ShowYesNo(row, kFieldCutFlower, kCutFlowerControls, res::img::PlantCutFlowerImage,
              res::str::PlantCutFlower, res::str::PlantNoCutFlower);
    ShowYesNo(row, kFieldFragrant, kFragrantControls, res::img::PlantFragrantImage,
              res::str::PlantFragrant, res::str::PlantNotFragrant);
    ShowYesNo(row, kFieldPoisonous, kPoisonousControls, res::img::PlantPoisonousImage,
              res::str::PlantPoisonous, res::str::PlantNotPoisonous);
    ShowGroupAndLifeForm(row);
    ShowFlowerColours(row);
    ShowWinterHardiness(row);
}

void CPflanzenDetailsDlg::ShowMonthBar(const sql::Statement& row, int fromField, int toField,
                                       const PlantBarControls& controls, std::uint32_t imageId) {
    const int from = PlantFieldInteger(row, fromField);
    const int to = PlantFieldInteger(row, toField);
    SetItemText(controls.label, MonthRangeLabel(from, to));
    for (auto& [id, bar] : bars_) {
        if (id == controls.bar) {
            const auto [start, end] = MonthRangePercent(from, to);
            bar->SetImage(imageId);
            bar->SetRange(start, end);
        }
    }
}

void CPflanzenDetailsDlg::ShowGradedBar(const sql::Statement& row, int field, PlantValueTable table,
                                        const PlantBarControls& controls, std::uint32_t imageId) {
    const int value = PlantFieldInteger(row, field);
    const int top = static_cast<int>(PlantValueStringIds(table).size());
    if (value < 1 || value > top) {
        return;
    }
    SetItemText(controls.label, PlantValueText(table, static_cast<std::uint32_t>(value)));
    for (auto& [id, bar] : bars_) {
        if (id == controls.bar) {
            bar->SetImage(imageId);
            bar->SetRange(0, GradedValuePercent(value, top));
        }
    }
}

void CPflanzenDetailsDlg::ShowSizes(const sql::Statement& row) {
    const double heightFrom = PlantFieldNumber(row, kFieldHeightFrom).value_or(0);
    const double heightTo = PlantFieldNumber(row, kFieldHeightTo).value_or(0);
    heightClassImage_ = HeightClassImage(heightTo);
    SetAllStates(*heightClassButton_, ProgramImage(heightClassImage_));
    ShowSizeText(kIdDetailsHeightText, res::str::PlantHeightFormat, res::str::PlantHeightFactor,
                 heightFrom, heightTo);
    ShowSizeText(kIdDetailsDiameterText, res::str::PlantDiameterFormat,
                 res::str::PlantDiameterFactor,
                 PlantFieldNumber(row, kFieldDiameterFrom).value_or(0),
                 PlantFieldNumber(row, kFieldDiameterTo).value_or(0));
}

void CPflanzenDetailsDlg::ShowSizeText(std::uint32_t editId, std::uint32_t formatId,
                                       std::uint32_t factorId, double lower, double upper) {
    // The unit is the language's: its factor from centimetres is an expression of its own.
    std::shared_ptr<framework::CABScopeImpl> scope = GetUpdatedDataObject();
    if (scope == nullptr) {
        scope = framework::CABScopeImpl::CreateRootScope();
    }
    const std::optional<double> factor = scope->Evaluate(String(factorId));
    if (!factor) {
        return;
    }
    SetItemText(editId,
                base::Format(String(formatId), ItemText(editId), lower * *factor, upper * *factor));
}

void CPflanzenDetailsDlg::ShowYesNo(const sql::Statement& row, int field,
                                    const PlantYesNoControls& controls, std::uint32_t imageId,
                                    std::uint32_t yesTextId, std::uint32_t noTextId) {
    const bool yes = PlantFieldText(row, field) == String(res::str::PlantYes);
    for (auto& [id, image] : yesNoImages_) {
        if (id == controls.image) {
            image->ShowImage(imageId, !yes);
        }
    }
    SetItemText(controls.text, String(yes ? yesTextId : noTextId));
}

void CPflanzenDetailsDlg::ShowGroupAndLifeForm(const sql::Statement& row) {
    const int group = PlantFieldInteger(row, kFieldGroup);
    if (group >= 1 && group <= kGroupCount) {
        const auto offset = static_cast<std::uint32_t>(group - 1);
        SetAllStates(*groupButton_, ProgramImage(res::img::PlantGroupTreesImage + offset));
        SetItemText(kIdDetailsGroupText,
                    PlantValueText(PlantValueTable::kGroup, static_cast<std::uint32_t>(group)));
    } else {
        ShowItem(kIdDetailsGroupImage, false);
    }
    const int lifeForm = PlantFieldInteger(row, kFieldLifeForm);
    if (lifeForm >= 1) {
        SetItemText(kIdDetailsLifeFormText, PlantValueText(PlantValueTable::kLifeForm,
                                                           static_cast<std::uint32_t>(lifeForm)));
    }
}

void CPflanzenDetailsDlg::ShowFlowerColours(const sql::Statement& row) {
    flowerColours_ = ParseCodeList(PlantFieldText(row, kFieldFlowerColours), 1, kFlowerColourCount);
    flowerSwatches_ =
        dbui::FlowerColourSwatches(ProgramImage(res::img::PlantFlowerColourStrip), flowerColours_);
    if (flowerSwatches_.isNull()) {
        ShowItem(kIdDetailsFlowerColours, false);
        ShowItem(kIdDetailsFlowerColoursLabel, false);
        return;
    }
    flowerColourButton_->SetPicture(flowerSwatches_);
}

void CPflanzenDetailsDlg::ShowWinterHardiness(const sql::Statement& row) {
    const std::string value = PlantFieldText(row, kFieldWinterHardy);
    CZFDimImageButton* image = nullptr;
    for (auto& [id, button] : yesNoImages_) {
        if (id == kIdDetailsHardinessImage) {
            image = button;
        }
    }
    const auto show = [&](std::uint32_t textId, std::uint32_t imageId, bool dimmed) {
        SetItemText(kIdDetailsHardinessText, String(textId));
        image->ShowImage(imageId, dimmed);
    };
    if (value == String(res::str::PlantYes)) {
        show(res::str::PlantHardy, res::img::PlantHardyImage, false);
    } else if (value == String(res::str::PlantNo)) {
        show(res::str::PlantNotHardy, res::img::PlantHardyImage, true);
    } else if (value == String(res::str::PlantFrostPartly)) {
        show(res::str::PlantPartlyHardy, res::img::PlantPartlyHardyImage, false);
    } else {
        if (!value.empty() && value != String(res::str::PlantHardinessUnknown)) {
            ui::MessageBox(this, base::Format(String(res::str::PlantIllegalWinterHardy), value),
                           ui::kMbOk | ui::kMbIconWarning);
        }
        ShowItem(kIdDetailsHardinessText, false);
        ShowItem(kIdDetailsHardinessImage, false);
    }
}

bool CPflanzenDetailsDlg::LoadPlantMedia(std::uint32_t pictureNumber) {
    if (plants_ == nullptr) {
        return false;
    }
    const auto number = static_cast<std::int64_t>(number_);
    // Each table answers only for itself: a file may hold sounds but no pictures.
    if (plants_->TableExists("Audio") &&
        plants_->QueryLong("SELECT COUNT(*) FROM Audio WHERE ID=?;", {number}).value_or(0) > 0) {
        soundFromDatabase_ = true;
        ShowItem(kIdDetailsPlaySound, true);
        EnableItem(kIdDetailsPlaySound, true);
    }
    if (plants_->TableExists("Images")) {
        const std::int64_t id = pictureNumber != 0 ? pictureNumber : number;
        sql::Statement image = plants_->Query("SELECT Image FROM Images WHERE ID=?;", {id});
        if (image.ok() && image.Step()) {
            if (auto bytes = image.GetBlob(0)) {
                hasPicture_ = picture_->SetPicture(DecodePlantPicture(*bytes));
            }
        }
    }
    if (!databasePath_.empty()) {
        LoadMediaFrom(databasePath_, res::str::PlantSoundFolder, res::str::PlantPictureFolder);
    }
    const std::string mediaRoot = PlantMediaRoot();
    if (!mediaRoot.empty()) {
        LoadMediaFrom(mediaRoot, res::str::PlantMediaSoundFolder,
                      res::str::PlantMediaPictureFolder);
    }
    return hasPicture_;
}

bool CPflanzenDetailsDlg::LoadMediaFrom(const std::string& root, std::uint32_t soundFolderId,
                                        std::uint32_t pictureFolderId) {
    if (!soundFromDatabase_ && soundFile_.empty()) {
        if (auto folder = FindBelow(root, String(soundFolderId))) {
            if (auto file = FindBelow(*folder, base::Format("S%04u.wav", number_))) {
                soundFile_ = file->string();
                ShowItem(kIdDetailsPlaySound, true);
                EnableItem(kIdDetailsPlaySound, true);
            }
        }
    }
    if (!hasPicture_) {
        if (auto folder = FindBelow(root, String(pictureFolderId))) {
            if (auto file = FirstMatchingFile(*folder, base::Format("B%04dR", number_), ".jpg")) {
                hasPicture_ = picture_->LoadPictureFile(file->string());
            }
        }
    }
    return hasPicture_;
}

void CPflanzenDetailsDlg::BuildTabs() {
    auto* tabs = qobject_cast<QTabWidget*>(ItemWidget(kIdDetailsTabs));
    QWidget* picture = ItemWidget(kIdDetailsPicture);
    QWidget* objectPage = ItemWidget(kIdDetailsObjectPage);
    QWidget* properties = ItemWidget(kIdDetailsProperties);
    tabs_.clear();
    const auto add = [&](QWidget* page, std::uint32_t textId) {
        if (tabs != nullptr && page != nullptr) {
            tabs->addTab(page, QString::fromStdString(String(textId)));
            tabs_.push_back(textId);
        }
    };
    if (hasPicture_) {
        add(picture, res::str::PlantPictureTab);
    } else if (picture != nullptr) {
        picture->hide();
    }
    if (object_.ID != 0) {
        add(objectPage, res::str::PlantObjectTab);
    } else if (objectPage != nullptr) {
        objectPage->hide();
    }
    if (!String(res::str::PlantPropertiesTab).empty()) {
        add(properties, res::str::PlantPropertiesTab);
    } else if (properties != nullptr) {
        properties->hide();
    }
    if (tabs == nullptr) {
        return;
    }
    if (tabs_.empty()) {
        tabs->hide();
        return;
    }
    QObject::connect(tabs, &QTabWidget::currentChanged, tabs,
                     [this](int index) { ShowTabPage(index); });
    // Without a picture the properties come first.
    if (!hasPicture_) {
        SelectTab(res::str::PlantPropertiesTab);
    }
    ShowTabPage(tabs->currentIndex());
}

void CPflanzenDetailsDlg::SelectTab(std::uint32_t tabTextId) {
    auto* tabs = qobject_cast<QTabWidget*>(ItemWidget(kIdDetailsTabs));
    const auto found = std::find(tabs_.begin(), tabs_.end(), tabTextId);
    if (tabs != nullptr && found != tabs_.end()) {
        tabs->setCurrentIndex(static_cast<int>(found - tabs_.begin()));
        ShowTabPage(tabs->currentIndex());
    }
}

void CPflanzenDetailsDlg::ShowTabPage(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= tabs_.size()) {
        return;
    }
    if (tabs_[static_cast<std::size_t>(index)] != res::str::PlantObjectTab || preview_ != nullptr) {
        return;
    }
    ui::Window* page = GetItem(kIdDetailsObjectPage);
    if (page == nullptr) {
        return;
    }
    preview_ = zoruvis::Create3DViewer(page, page->ClientRect(), kIdDetailsObjectPage + 1,
                                       ui::kStyleChild | ui::kStyleVisible);
    if (preview_ != nullptr) {
        database::HierObjInfoItem reference;
        reference.DBID = object_.DBID;
        reference.ID = object_.ID;
        const std::string key = database::FormatDBObjectReference(reference);
        preview_->LoadObject(key.c_str(), nullptr);
    }
}

void CPflanzenDetailsDlg::FillProperties(const sql::Statement& row) {
    auto* list = qobject_cast<QTreeWidget*>(ItemWidget(kIdDetailsProperties));
    if (list == nullptr) {
        return;
    }
    const auto add = [list](std::uint32_t labelId, const std::string& value) {
        if (!value.empty()) {
            list->addTopLevelItem(new QTreeWidgetItem(
                {QString::fromStdString(String(labelId)), QString::fromStdString(value)}));
        }
    };
    const int plantingFrom = PlantFieldInteger(row, kFieldPlantingFrom);
    const int plantingTo = PlantFieldInteger(row, kFieldPlantingTo);
    if (plantingFrom > 0 && plantingTo > 0) {
        add(res::str::PlantRowPlantingTime, MonthRangeLabel(plantingFrom, plantingTo));
    }
    if (PlantFieldText(row, kFieldEasyCare) == String(res::str::PlantYes)) {
        add(res::str::PlantRowEasyCare, String(res::str::PlantYes));
    }
    const int zone = PlantFieldInteger(row, kFieldClimateZone);
    if (zone >= 1) {
        add(res::str::PlantRowClimateZone,
            PlantValueText(PlantValueTable::kClimateZone, static_cast<std::uint32_t>(zone)));
    }
    add(res::str::PlantRowUses,
        FormatPlantCodes(PlantFieldText(row, kFieldUses), PlantValueTable::kUse));
    add(res::str::PlantRowSoil,
        FormatPlantCodes(PlantFieldText(row, kFieldSoil), PlantValueTable::kSoil));
    const std::pair<std::uint32_t, int> texts[] = {
        {res::str::PlantRowOrigin, kFieldOrigin},
        {res::str::PlantRowLocation, kFieldLocation},
        {res::str::PlantRowPropagation, kFieldPropagation},
        {res::str::PlantRowCare, kFieldCare},
        {res::str::PlantRowPests, kFieldPests},
        {res::str::PlantRowRemarks, kFieldRemarks},
    };
    for (const auto& [labelId, field] : texts) {
        add(labelId, PlantFieldText(row, field));
    }
    list->resizeColumnToContents(0);
    list->resizeColumnToContents(1);
}

bool CPflanzenDetailsDlg::PlaySound() {
    if (sound_ == nullptr) {
        sound_ = MakeSoundSink();
    }
    const auto done = [ref = Ref(), this] {
        if (ref) {
            SoundDone();
        }
    };
    if (soundFromDatabase_ && plants_ != nullptr) {
        sql::Statement row = plants_->Query("SELECT WAV FROM Audio WHERE ID=?;",
                                            {static_cast<std::int64_t>(number_)});
        std::optional<sql::Blob> bytes;
        if (row.ok() && row.Step()) {
            bytes = row.GetBlob(0);
        }
        WaveSound sound;
        if (!bytes || !ParseWave(*bytes, sound, nullptr) || !sound_->Play(sound, done)) {
            return false;
        }
        EnableItem(kIdDetailsPlaySound, false);
        return true;
    }
    if (!soundFile_.empty()) {
        return PlayWaveFile(*sound_, soundFile_, done);
    }
    return false;
}

void CPflanzenDetailsDlg::SoundDone() {
    EnableItem(kIdDetailsPlaySound, true);
}

void CPflanzenDetailsDlg::Take() {
    if (results_ != nullptr) {
        AppendTakenPlant(*results_, {object_, number_});
    }
    if (closeParentOnTake_ && Owner() != nullptr) {
        ui::PostMessage(Owner()->Ref(), ui::kCommandMessage, ui::kIdCancel);
    }
    OnCancel();
}

bool CPflanzenDetailsDlg::OnCommand(ui::CommandId id) {
    if (id == kIdDetailsPlaySound) {
        PlaySound();
        return true;
    }
    if (id == kIdDetailsTake) {
        Take();
        return true;
    }
    return framework::CZFDialogImpl::OnCommand(id);
}

void CPflanzenDetailsDlg::OnDestroy() {
    if (sound_ != nullptr) {
        sound_->Stop();
    }
    if (preview_ != nullptr) {
        preview_->Release();
        preview_ = nullptr;
    }
    framework::CZFDialogImpl::OnDestroy();
}

}  // namespace dbui
