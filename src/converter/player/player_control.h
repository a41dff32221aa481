#pragma once
// The player control: a window that shows a scene with the application's engine and lets the
// user look around it. It owns one engine view for its whole life (the camera survives every
// change of the scene), draws only when something changed, and moves the camera with the
// viewer's navigation: dragging with the left button orbits, with the right or middle button
// pans, the wheel zooms towards the point under the cursor.
//
// A host window hands it the scene (objects, lights, background, brightness, shadow and
// reflection switches) and may take part through the partner interfaces of player_events.h:
// input first goes to the host, and only what the host leaves is navigation. A tool mode other
// than 1 (navigation) turns navigation off, so that clicks belong to the host's tool.
//
// Without a window (the main frame's instance) it still holds a scene and answers every
// question; it just draws nothing.

#include <QCursor>
#include <QImage>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "converter/player/pick_record.h"
#include "converter/player/player_events.h"
#include "converter/player/player_layer.h"
#include "engine/core/device_window.h"
#include "engine/render/light_rig.h"
#include "engine/render/view.h"
#include "engine_client/handles.h"
#include "engine_client/navigation.h"
#include "platform/ui/window.h"

class AllGlobals_;
class Background_;
class Light_;
struct BackgroundLayerEntry;
struct BackgroundSettings;

namespace converter {

// The camera a document keeps and hands to the control.
struct CameraRecord {
    math::Vec3 eye;
    math::Vec3 target;
    math::Vec3 up;
    float window[4] = {0, 0, 0, 0};  // left, right, top, bottom at the target distance
    float nearPlane = 0;
    float farPlane = 0;
    std::uint32_t flags = 0;
    // Valid once the eye and the target differ.
    bool IsValid() const;
};

// How the scene is lit and shadowed.
struct SceneSettings {
    std::uint32_t lightMode = 0;      // the light group shown (0 to 2)
    std::uint32_t shadowsOn = 0;      // planar shadows on the shadow planes
    std::uint32_t reflectionsOn = 1;  // mirror reflections
    std::int32_t softShadows = 1;     // positive: shadows are drawn with soft edges
    std::uint32_t reserved[4] = {0, 0, 0, 0};
};

enum PlayerToolMode : std::int32_t {
    kToolModeNavigate = 1,
    kToolModeTransform = 8,
    kToolModeLayerNeedle = 16,
    kToolModeLayerImage = 19,  // the host moves the selected layer's picture
    kToolModePickPoints = 33,
};

class CPlayerControl : public ui::Window, public DeviceWindow {
  public:
    CPlayerControl();
    ~CPlayerControl() override;

    // Shares the application's engine; a null root lets it go (and drops the scene). kFail
    // when the engine does not run.
    base::HResult AttachEngine(AllGlobals_* root);
    bool IsAttached() const { return attached_; }

    void SetInputSink(IK4vPlayerPrivate4Events* sink) { inputSink_ = sink; }
    void SetDragSink(IK4vPlayerPrivateDragEvents* sink) { dragSink_ = sink; }
    void SetRenderSink(IK4vPlayerPrivateRenderEvents* sink) { renderSink_ = sink; }
    // A right click (pressed and released without moving) asks the host for its context menu,
    // at a global point.
    void SetContextMenuHandler(std::function<void(ui::Point screen)> handler) {
        contextMenu_ = std::move(handler);
    }
    IK4vPlayerPrivateRenderEvents* RenderSink() const { return renderSink_; }

    // The scene. Objects are held with a reference each; replacing drops the old ones. The
    // first objects a control gets fit the camera to them, unless a camera was set before.
    void SetObjects(const std::vector<Object_*>& objects);
    const std::vector<zoruvis::zvhObjectWrapper>& Objects() const { return objects_; }
    // Lights with a reference each; without lights the scene is lit by the navigation's rig.
    void SetLights(const std::vector<Light_*>& lights);
    // The standard lights of each light group, with a reference each. The scene shows the
    // chosen group's lights unless it is told to show its own lights (and has some); a group
    // without lights leaves the scene's own lights, or the rig.
    void SetLightTable(const std::vector<std::vector<Light_*>>& groups);
    // The group is the scene settings' light mode: either sets it.
    void SelectLightGroup(std::uint32_t group);
    std::uint32_t LightGroup() const { return settings_.lightMode; }
    void SetUseSceneLights(bool on);
    bool UsesSceneLights() const { return useSceneLights_; }
    // A copy of the background; null for the default one. Its layer lists are the control's
    // own (SetLayers); those of the record are not read.
    void SetBackground(const BackgroundSettings* background);
    // The background the control shows without one of the document's: a plain colour, with no
    // pictures.
    static BackgroundSettings DefaultBackground();
    // The image layers, behind the scene and in front of it, each list in drawing order (a
    // later layer covers an earlier one). An empty list removes them.
    void SetLayers(std::vector<PlayerLayerRecord> layers);
    const std::vector<PlayerLayerRecord>& Layers() const { return layers_; }
    // Where a layer lies on the control's view now, in pixels; empty when it is not drawn.
    std::optional<LayerPixelRect> LayerRectOnView(const PlayerLayerRecord& layer) const;
    void SetSceneSettings(const SceneSettings& settings);
    const SceneSettings& GetSceneSettings() const { return settings_; }
    void SetBrightness(float brightness);
    float Brightness() const { return brightness_; }

    // Shadows and reflections.
    void SetShadows(bool on, bool soft);
    // The light-buffer options the soft shadows are baked with; until they are given, the
    // shadow planes alone, at full strength.
    void SetLightBufferOptions(const ZVLightBufferOptions& options);
    const ZVLightBufferOptions& LightBufferOptions() const { return lightBufferOptions_; }
    // Soft shadows whose bake is long (a large scene) are baked outside the window's painting,
    // after a frame with the planar shadows, and show their progress through what `start`
    // makes; without it every bake runs as the frame is drawn. A cancelled bake leaves the
    // planar shadows until the scene changes. One bake runs at a time: a bake that comes due
    // while the window's frame is held by other work or a modal prompt waits for them.
    using WorkProgressStart = std::function<std::unique_ptr<IK4vPlayerWorkProgress>()>;
    void SetBakeProgress(WorkProgressStart start) { bakeProgress_ = std::move(start); }
    bool Baking() const { return baking_; }
    bool SoftShadowsBaked() const { return softShadowsBaked_; }
    bool ShadowsOn() const { return settings_.shadowsOn != 0; }
    bool SoftShadows() const { return settings_.softShadows > 0; }
    bool ShadowsSupported() const;
    // Whether the device can draw the shadows as it is set up (it needs stencil bits).
    bool ShadowsUsable() const;
    void SetReflections(bool on);
    bool ReflectionsOn() const { return settings_.reflectionsOn != 0; }
    // Forgets the drawn shadow of one part of a shown object.
    void DropPartShadow(Object_* object, std::uint32_t part);

    // The camera.
    CameraRecord GetCamera() const;
    void SetCamera(const CameraRecord& camera);
    View_* EngineView() const { return view_.Get(); }
    // Fits the camera to the shown objects, looking from the default direction.
    void FitToScene();
    ui::Size ViewportSize() const;

    // What lies under a point of the client area; the record's material then holds a
    // reference that the caller releases. Invalid over no element. Looking through see-through
    // parts is what the Ctrl key asks for: the part behind a pane of glass is taken.
    enum class PickMode { kNearest, kThroughSeeThrough };
    PickRecord Pick(ui::Point client, PickMode mode = PickMode::kNearest);
    // A point of the client area in the coordinates of the view's projection: x to the right
    // and y downwards, -1 to +1 across the viewport, at the pixel's centre. (0, 0) while the
    // control has no size.
    math::Vec2 NormalisedPoint(ui::Point client) const;
    // The point in space under the mouse: with `onSurface` the surface of the element under it
    // when there is one; otherwise (or over no element) the point at the depth of `start`,
    // on the plane through it that faces the camera.
    math::Vec3 PointUnderMouse(ui::Point client, math::Vec3 start, bool onSurface);
    // The line of sight through a point of the client area, from the near plane to the far
    // one; false while the view has no projection.
    bool RayThroughPoint(ui::Point client, math::Vec3* nearPoint, math::Vec3* farPoint) const;

    void SetToolMode(std::int32_t mode);
    std::int32_t ToolMode() const { return toolMode_; }
    void SetToolCursor(const QCursor* cursor);
    // A tool's drag: the control keeps the mouse, so that its moves and its release come here
    // even outside the window, until the drag is stopped.
    void StartTracking();
    // Ends a drag, the control's own (navigation) or a tool's, and gives the mouse back.
    void StopTracking();

    // Draws again when the window shows.
    void Redraw();
    // The scene drawn into a picture of the size, off screen, with the camera's view widened
    // or narrowed to the picture's shape; a null image when the engine cannot draw. A picture
    // larger than the device's back buffer is drawn in tiles (at most `maxTile` each when it is
    // given) that join into the same picture. `progress` hears tiles done of all after each
    // tile, with the window's own view back in place; once it answers false the drawing stops
    // and the image is null.
    using TileProgress = std::function<bool(int done, int total)>;
    QImage RenderToImage(ui::Size size, std::optional<ui::Size> maxTile = std::nullopt,
                         const TileProgress& progress = {});
    // The background alone, without objects and layers (the layer list's thumbnail).
    QImage RenderBackgroundToImage(ui::Size size);

    // DeviceWindow.
    bool ClientRectOnScreen(gfx::Rect* rect) const override;
    void ShowPixels(const gfx::Rect& destination, const image::Bitmap& pixels) override;

  protected:
    void OnDestroy() override;
    void OnSize(ui::Size client) override;
    void OnPaint(QPainter& painter, const ui::Rect& dirty) override;
    void OnMouseDown(const ui::MouseEvent& e) override;
    void OnMouseUp(const ui::MouseEvent& e) override;
    void OnDoubleClick(const ui::MouseEvent& e) override;
    void OnMouseMove(const ui::MouseEvent& e) override;
    void OnMouseLeave() override;
    bool OnWheel(const ui::WheelEvent& e) override;
    bool OnKeyDown(const ui::KeyEvent& e) override;
    void OnCaptureLost(ui::Window* newOwner) override;

  private:
    enum class Drag { None, Orbit, Pan };

    // What one drawing of the scene covers: the whole picture, or a tile of it.
    struct FramePlan {
        ui::Size picture;        // the whole picture the layers are placed in
        bool wholeScene = true;  // false: the background alone
        bool window = false;     // the window's own frame, which a long bake does not hold up
    };

    // What the soft shadows were baked for: the objects, their shadow planes and the lights.
    struct SoftShadowKey {
        std::vector<zoruvis::zvhObjectWrapper> objects;
        std::vector<float> planes;
        std::vector<const Light_*> lights;
        bool Matches(const SoftShadowKey& other) const;
    };
    struct SoftShadowBake;

    PickRecord PickAt(ui::Point client, bool addReference, PickMode mode = PickMode::kNearest);
    // Draws the scene into the window's back buffer; false when the engine cannot.
    bool RenderFrame();
    // The first frame of a large scene keeps the device a while: the window shows the scene's
    // background at once, and the scene follows once the events waiting are handled. False
    // when the scene is small or already painted, or the background cannot be drawn.
    bool PaintBackgroundFirst(QPainter& painter, const QRect& area);
    bool DrawScene(BackBuffer_* backBuffer, const FramePlan& plan);
    QImage RenderPicture(ui::Size size, std::optional<ui::Size> maxTile, bool wholeScene,
                         const TileProgress& progress = {});
    // The background with the layers placed for a picture of the size; rebuilt only when the
    // background or a layer's place changed.
    Background_* FrameBackground(ui::Size picture, bool withLayers);
    void DropFrameBackground();
    // The shown objects, then the last frame's own objects.
    std::vector<Object_*> DrawnObjects() const;
    std::vector<Light_*> FrameLights();
    // Lets the shown objects cast their shadows onto the scene's shadow planes.
    void UpdateShadowCasting(const std::vector<Light_*>& lights);
    // With soft shadows on, bakes the shadows of the scene onto its shadow planes as light
    // buffers, again whenever the planes, objects or lights change. True when the baked soft
    // shadows stand in for the planar ones this frame.
    bool UpdateSoftShadows(const std::vector<Light_*>& lights, bool windowFrame);
    // The key of the scene as it is now; empty planes when it has no soft shadows to bake.
    SoftShadowKey CurrentSoftShadowKey(const std::vector<Light_*>& lights) const;
    // What a bake for the key works on, and its size.
    void PrepareSoftShadowBake(const std::vector<Light_*>& lights, const SoftShadowKey& key,
                               SoftShadowBake& bake) const;
    // Bakes, hearing of its steps through `progress` when given; true when the soft shadows
    // were made.
    bool RunSoftShadowBake(SoftShadowBake& bake, SoftShadowKey key,
                           IK4vPlayerWorkProgress* progress);
    // Other long work holds the window's frame: a file is read.
    bool FrameHeldByOtherWork() const;
    // Draws the frame once the work that holds it ends.
    void RedrawAfterHold();
    void ScheduleSoftShadowBake(int delayMs);
    void RunScheduledSoftShadowBake();
    void DropSoftShadows();
    void DropRigLights();
    void ApplyCamera(const zoruvis::ViewerCamera& camera);
    zoruvis::ViewerCamera Camera() const;
    math::Vec3 SceneCentre() const;
    // Gives the shown window the viewport's shape, grown from the camera's own window: each
    // size is fitted afresh from that, so sizes that come and go leave the camera as it was.
    void UpdateViewAspect(ui::Size viewport);

    bool attached_ = false;
    IK4vPlayerPrivate4Events* inputSink_ = nullptr;
    IK4vPlayerPrivateDragEvents* dragSink_ = nullptr;
    IK4vPlayerPrivateRenderEvents* renderSink_ = nullptr;

    zoruvis::zvhViewWrapper view_;
    zoruvis::zvhBackBufferWrapper backBuffer_;
    std::vector<zoruvis::zvhObjectWrapper> objects_;
    std::vector<Light_*> lights_;
    std::vector<Light_*> rigLights_;  // lights the scene when it has none of its own
    // The objects that carry baked soft shadows, and the planes and lights they were baked for.
    SoftShadowKey softShadowKey_;
    bool softShadowsBaked_ = false;
    WorkProgressStart bakeProgress_;
    bool bakeScheduled_ = false;
    bool holdRedrawScheduled_ = false;  // a frame held by other work is drawn when it ends
    bool baking_ = false;
    // The scene changed while a bake ran: what it made is dropped when it ends.
    bool bakeOutdated_ = false;
    BackgroundSettings* background_ = nullptr;
    std::vector<PlayerLayerRecord> layers_;
    // The background the last frame was drawn with, and the layer places it was built for.
    Background_* frameBackground_ = nullptr;
    std::vector<float> frameBackgroundKey_;
    std::vector<std::vector<Light_*>> lightTable_;
    bool useSceneLights_ = true;
    SceneSettings settings_;
    ZVLightBufferOptions lightBufferOptions_{1, 2, 1.0f, 0, 0.2f, 0, {0, 0}};
    float brightness_ = 1.0f;
    bool cameraSet_ = false;
    // The camera's window as last set (by the owner, a fit or the engine's navigation), and the
    // window last shown for a viewport; a shown window that differs was set since.
    std::array<float, 4> cameraWindow_{};
    std::optional<std::array<float, 4>> shownWindow_;

    std::int32_t toolMode_ = kToolModeNavigate;
    std::optional<QCursor> toolCursor_;
    Drag drag_ = Drag::None;
    ui::Point lastPoint_;
    bool dragMoved_ = false;
    // A left press that the host took: its release (or its loss) is reported to the host.
    bool hostPress_ = false;
    bool toolTracking_ = false;  // between StartTracking and StopTracking
    std::function<void(ui::Point screen)> contextMenu_;
    std::vector<zoruvis::zvhObjectWrapper> frameObjects_;  // the last frame's own objects
    QImage frame_;                                         // the last presented picture
    bool scenePainted_ = false;  // a frame with the objects in it has been painted
};

}  // namespace converter
