#pragma once
// The reusable real-time 3D viewer window: a child window that shows a set of engine objects
// and lights and lets the user orbit, walk and zoom with mouse, wheel and keys; a quick drag
// throws the scene into a spin. A host (a file dialog's preview, a database dialog, a material
// button) can take over any input: every event is first offered to the current view context's
// message handler, and every mouse event to its mouse sink, before the viewer acts on it.
//
// A view context holds a scene and its settings as a whole, so a host can keep several and
// switch between them. Frames are drawn on paint, on Redraw and on the redraw timer, which runs
// at 33 ms while anything moves and not at all while the scene is still.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/device_window.h"
#include "engine/resources/background_blob.h"
#include "engine/zv_api.h"
#include "engine_client/box.h"
#include "engine_client/handles.h"
#include "engine_client/light_buffer_runner.h"
#include "engine_client/navigation.h"
#include "platform/base/guid.h"
#include "platform/image/bitmap.h"
#include "platform/ui/window.h"

namespace zoruvis {

class zoru3DViewerImpl;

// What picking at a window point found.
struct ViewerPickHit {
    bool hit = false;
    std::uint32_t index = 0;  // of the object in the scene
    Object_* object = nullptr;
    math::Vec3 point;
    std::uint32_t part = 0;
    std::uint32_t face = 0;
    float distance = 0;
};

// A part list that a container carries with its objects (data entry 0x113): a value and the
// texts that follow it.
struct zopPartList {
    float value = 0;
    std::vector<std::string> texts;
};

// Hears what a loaded container carries for its host: data entries 0x118 as they are, and the
// part lists of entries 0x113.
class Z3DVPartListReceiver {
  public:
    virtual void OnDataBlock(const std::uint8_t* data, std::uint32_t size) = 0;
    virtual void OnPartList(const zopPartList& list) = 0;

  protected:
    ~Z3DVPartListReceiver() = default;
};

// Objects that a host hands to the viewer (Count, Item) or takes from it (Add, which gets a
// reference the collection then owns).
class Z3DVObjectCollection {
  public:
    virtual std::uint32_t Count() const = 0;
    virtual Object_* Item(std::uint32_t index) const = 0;
    virtual void Add(Object_* object) = 0;

  protected:
    ~Z3DVObjectCollection() = default;
};

// Whether a viewer without background settings draws the default gradient; the framework's
// application sets the rule from its behaviour table. Without a rule, no background.
void SetDefaultBackgroundRule(bool (*rule)());

// Mouse events offered to a host before the viewer acts on them. Answering true takes the event
// where the comment says so.
class Z3DVMouseEventSink {
  public:
    // True: no navigation for this move.
    virtual bool OnMouseMove(ui::Point point, const ViewerPickHit& hit) = 0;
    virtual bool OnMouseEvent(ui::Point point, const ViewerPickHit& hit) = 0;
    // True: no navigation starts.
    virtual bool OnLeftButtonDown(ui::Point point, const ViewerPickHit& hit) = 0;
    // True for a click (not a drag) restores the spin that the press stopped.
    virtual bool OnLeftButtonUp(ui::Point point, const ViewerPickHit& hit, bool* dragged) = 0;
    virtual bool OnRightButtonDown(ui::Point point, const ViewerPickHit& hit) = 0;
    virtual bool OnRightButtonUp(ui::Point point, const ViewerPickHit& hit, bool* dragged) = 0;
    // True: no navigation starts.
    virtual bool OnMiddleButtonDown(ui::Point point, const ViewerPickHit& hit) = 0;
    // True: no throw.
    virtual bool OnMiddleButtonUp(ui::Point point, const ViewerPickHit& hit) = 0;

  protected:
    ~Z3DVMouseEventSink() = default;
};

// The events of the viewer window, numbered as window messages always were.
enum ViewerMessageId : std::uint32_t {
    kViewerSize = 0x0005,
    kViewerPaint = 0x000F,
    kViewerKeyDown = 0x0100,
    kViewerKeyUp = 0x0101,
    kViewerTimer = 0x0113,
    kViewerMouseMove = 0x0200,
    kViewerLeftDown = 0x0201,
    kViewerLeftUp = 0x0202,
    kViewerRightDown = 0x0204,
    kViewerRightUp = 0x0205,
    kViewerMiddleDown = 0x0207,
    kViewerMiddleUp = 0x0208,
    kViewerMouseWheel = 0x020A,
};

struct ViewerMessage {
    std::uint32_t id = 0;  // a ViewerMessageId or a registered message
    ui::WParam wParam = 0;
    ui::LParam lParam = 0;
    ui::Point point;  // client coordinates of mouse events
    int wheelDelta = 0;
    ui::Key key = ui::Key::None;
    int repeat = 0;
    std::uint8_t modifiers = 0;
    std::uint32_t timerId = 0;
};

class Z3DVMessageHandler {
  public:
    // True when the handler took the message; `result` then is the viewer's answer.
    virtual bool HandleViewerMessage(const ViewerMessage& message, ui::LResult* result) = 0;

  protected:
    ~Z3DVMessageHandler() = default;
};

class Z3DVViewListener {
  public:
    // The engine view was rebuilt.
    virtual void OnViewRebuilt(zoru3DViewerImpl& viewer) = 0;

  protected:
    ~Z3DVViewListener() = default;
};

// One view state: the scene, the camera and motion, and the host's interfaces.
struct ViewerContext {
    std::uint32_t id = 0;
    std::uint32_t useCount = 1;
    zvhViewWrapper view;
    bool viewValid = false;
    bool viewDirty = true;
    std::vector<zvhObjectWrapper> objects;
    std::vector<zvhLightWrapper> lights;
    ViewerCamera camera;
    std::uint8_t projection = 0;
    math::Vec3 rotationCentre;
    math::Vec2 spinSpeed;
    bool spinFlag = true;
    math::Vec2 savedSpin;
    math::Vec2 autoSpeed;
    math::Vec2 autoSpeedPerMs;
    float zoomFactor = 1.0f;
    float animationRate = 1.0f;
    std::uint32_t maxFrameIntervalMs = 60000;
    bool animationFlag = true;
    bool autoFit = true;
    bool fitPending = false;
    bool useFrameLights = false;
    bool lightBuffers = false;  // the scene's objects carry baked light buffers
    bool redrawAllowed = true;
    zvhObjectWrapper backgroundObject;
    std::uint32_t renderOption = 0;
    // Set by the renderer while parts animate.
    std::uint8_t keepAnimating = 0;
    std::uint8_t animatedPartDrawn = 0;
    Z3DVMouseEventSink* mouseSink = nullptr;
    Z3DVMessageHandler* messageHandler = nullptr;
    Z3DVViewListener* viewListener = nullptr;
    Z3DVPartListReceiver* partListReceiver = nullptr;
    // The background: built from the settings when the flag is set (owned copy of the settings,
    // freed with ZVFreeBackgroundDesc).
    bool backgroundReady = false;
    bool backgroundFlag = false;
    bool transparentBackground = false;
    BackgroundSettings* backgroundSettings = nullptr;
    Background_* background = nullptr;
};

// The abstract face of the viewer that hosts keep.
class zoru3DViewer : public ui::Window, public DeviceWindow {
  public:
    // Removes the objects, destroys the window and deletes the viewer.
    virtual void Release() = 0;
    virtual void AddObjects(Object_* const* objects, std::uint32_t count,
                            const math::Mat4* matrix) = 0;
};

// Creates a viewer window under the parent; null when the window cannot be made.
zoru3DViewerImpl* Create3DViewer(ui::Window* parent, const ui::Rect& rect, std::uint32_t id,
                                 std::uint32_t style);

class zoru3DViewerImpl : public zoru3DViewer, private IZVLightBufsUser {
  public:
    zoru3DViewerImpl();
    ~zoru3DViewerImpl() override;

    // --- Scene content --------------------------------------------------------------------
    void Release() override;
    // Each non-null object (its placement times the matrix, when given) joins the scene; an
    // empty scene that receives objects is re-centred and fitted when the context asks for it.
    void AddObjects(Object_* const* objects, std::uint32_t count,
                    const math::Mat4* matrix) override;
    void RemoveAllObjects();
    // Bakes light buffers (soft shadows) for the scene's objects now and again whenever objects
    // arrive, or takes them off again.
    void SetLightBuffersEnabled(bool on);
    // True when every listed object was found and removed.
    bool RemoveObjects(Object_* const* objects, std::uint32_t count);
    void AddLight(Light_* const* lights, std::uint32_t count);
    void ClearLights();
    bool RemoveLight(Light_* const* lights, std::uint32_t count);
    void AddObjectCollection(const Z3DVObjectCollection& collection, const math::Mat4* matrix);
    // Hands every object, with a reference, to the collection.
    void GetObjects(Z3DVObjectCollection& collection) const;
    // Adds twice each object's face count (its detail face figure for progressive models).
    void AccumulateModelCounts(std::uint64_t* counter) const;
    // Loads an object file and shows one object of it; a file the engine does not read is tried
    // as an object container of one of the viewer's identifiers. False when neither loads.
    bool LoadObject(const char* path, const math::Mat4* placement);
    // The container types the viewer accepts; each identifier is kept once.
    void AddIdentifiers(std::span<const base::Guid> identifiers);
    bool HasIdentifiers() const { return !identifiers_.empty(); }
    // Writes the context's objects (the current one's for null) as an object container of the
    // first identifier; false when no container can be made or the file cannot be written.
    bool SaveToFile(ViewerContext* context, const std::string& path);
    void SetPartListReceiver(Z3DVPartListReceiver* receiver);
    void SetResourcePaths(const char* objectDirectories, const char* materialDirectory,
                          const char* textureDirectory, std::uint8_t recursive);
    // Gives every object's model the blend factor.
    void SetAlphaForAll(float alpha);
    void SetMaterialForAll(Material_* material);
    // The object at the index with a reference the caller owns; null past the end.
    Object_* GetObjectAt(std::uint32_t index) const;
    std::uint32_t GetObjectCount() const;
    void SetExcludedObjects(std::vector<zvhObjectWrapper> excluded);
    // The scene's box; the excluded objects count only with `all`.
    Box3 SceneBounds(bool all) const;

    // --- View contexts ----------------------------------------------------------------------
    // A fresh context with the defaults becomes current; the previous one is returned.
    ViewerContext* NewViewContext(std::uint32_t id);
    void AddRefViewContext(ViewerContext* context);
    void AddViewContext(ViewerContext* context);
    void ReleaseViewContext(ViewerContext* context);
    void SelectViewContext(std::uint32_t id);
    void SetViewContext(ViewerContext* context);
    void RemoveViewContexts(std::uint32_t id);
    ViewerContext* CurrentContext() const { return context_; }

    void SetAnimationRate(float rate);
    float GetAnimationRate() const;
    void SetMaxFrameInterval(float seconds);
    float GetMaxFrameInterval() const;
    void SetAnimationFlag(bool on);
    void SetMouseSink(Z3DVMouseEventSink* sink);
    void SetMessageHandler(Z3DVMessageHandler* handler);
    void SetViewListener(Z3DVViewListener* listener);
    void SetAutoFit(bool on);
    void SetBackground(Object_* background);
    Object_* GetBackground() const;
    // A background built from the settings (a copy is kept) while `on`; without settings the
    // ones kept so far stay.
    void SetBackgroundSettings(bool on, const BackgroundSettings* settings);
    // Takes what the window's parent paints under the viewer as a textured background.
    void UpdateTransparentBackground();

    // --- Camera, timers and modes -----------------------------------------------------------
    void SetCamera(math::Vec3 eye, const math::Vec3* target, const math::Vec3* up, bool unitTarget);
    void GetCameraVectors(math::Vec3* eye, math::Vec3* target, math::Vec3* up) const;
    void SetAutoMotionSpeeds(float a, float b);
    void GetAutoMotionSpeeds(float* a, float* b) const;
    void Redraw();
    void StartTimer();
    void StopTimer();
    void RestartTimer(bool fast);
    void SetMode(std::uint32_t mode);
    std::uint32_t GetMode() const { return renderMode_; }
    enum NavigationMode : std::uint32_t {
        kNavigateNone = 0,
        kNavigateRotate = 1,
        kNavigateWalk = 2
    };
    // Option bit 0: a left-button drag turns about the eye instead of the scene.
    static constexpr std::uint32_t kRotateAboutEye = 1;
    void SetNavigationMode(std::uint32_t mode, std::uint32_t options, bool capture);
    void GetNavigationMode(std::uint32_t* mode, std::uint32_t* options) const;
    void SetZoomFactor(float f);
    float GetZoomFactor() const;
    void SetSpinSpeeds(float x, float y, bool flag);
    void GetSpinSpeeds(float* x, float* y, bool* flag) const;
    void SetEnabled(bool enabled) { enabled_ = enabled; }
    void FitViewToScene();
    // Both null: restarts the frame count; otherwise the frames and milliseconds since then.
    void ResetFrameTimer(std::uint32_t* frames, std::uint32_t* milliseconds);
    void InvalidateView();
    void GetCameraRange(float* nearPlane, float* farPlane) const;
    void MoveWindow(const ui::Rect& rect, bool repaint);
    bool TimerRunning() const { return HasTimer(kRedrawTimerId); }
    std::uint32_t TimerUsers() const { return timerUsers_.count(); }

    // --- Frames, picking and snapshots ------------------------------------------------------
    // Renders one frame into the window now; false when the viewer cannot draw.
    bool RenderFrame();
    // The last frame drawn.
    const image::Bitmap& LastFrame() const { return frame_; }
    bool PickAt(ui::Point client, ViewerPickHit* hit);
    // The current view with a reference the caller owns, rebuilt first when stale.
    View_* GetView();
    bool GetViewProjectionMatrix(math::Mat4* out);
    void GetViewWindowSize(float* width, float* height);
    // The scene rendered at the client size times sqrt(oversampling) and scaled into the target
    // (which keeps its size). False when the viewer cannot draw or the render fails.
    bool RenderToBitmap(ViewerContext* context, image::Bitmap* target, std::uint32_t oversampling);
    // A snapshot of width x height saved in the image format of the MIME type.
    bool SaveImage(ViewerContext* context, const std::string& path, std::int32_t width,
                   std::int32_t height, const std::string& mimeType, std::uint32_t oversampling);

    // --- Input, as the window hands it over; public so that hosts and tests can drive it ----
    bool OnMouseWheel(std::uint8_t flags, int delta, ui::Point client);
    void OnLButtonDown(ui::Point client);
    void OnMButtonDown(ui::Point client);
    void OnRButtonDown(ui::Point client);
    void OnLButtonUp(ui::Point client);
    void OnMButtonUp(ui::Point client);
    void OnRButtonUp(ui::Point client);
    void OnMouseMoveAt(ui::Point client);
    bool OnKey(ui::Key key, int repeat, std::uint8_t modifiers, bool down);
    void OnTimer(std::uint32_t id) override;

    // DeviceWindow: the viewer draws into off-screen buffers, so only its size matters.
    bool ClientRectOnScreen(gfx::Rect* rect) const override;
    void ShowPixels(const gfx::Rect& destination, const image::Bitmap& pixels) override;

  protected:
    bool OnCreate() override;
    void OnDestroy() override;
    void OnSize(ui::Size client) override;
    void OnPaint(QPainter& painter, const ui::Rect& dirty) override;
    void OnMouseDown(const ui::MouseEvent& e) override;
    void OnMouseUp(const ui::MouseEvent& e) override;
    void OnMouseMove(const ui::MouseEvent& e) override;
    bool OnWheel(const ui::WheelEvent& e) override;
    bool OnKeyDown(const ui::KeyEvent& e) override;
    bool OnKeyUp(const ui::KeyEvent& e) override;
    std::optional<ui::LResult> OnMessage(const ui::Message& message) override;
    // The cursor in client coordinates; tests replace it.
    virtual ui::Point CursorInClient() const;

  private:
    // IZVLightBufsUser: the current scene, its frame lights and render parameters.
    bool IsReadyForLightBuffers() override { return context_ != nullptr; }
    void GetLightBufferObjects(std::vector<zvhObjectWrapper>* objects) override;
    void GetLightBufferLights(std::vector<zvhLightWrapper>* lights) override;
    void GetLightBufferRenderParams(ZVRenderParams* params) override;
    void GetLightBufferOptions(ZVLightBufferOptions* options) override;
    void OnLightBuffersFailed() override {}
    bool OnLightBufferProgress(float) override { return true; }
    void OnLightBuffersStarting() override {}
    void OnLightBuffersFinished() override {}
    // The lights a frame is drawn with.
    std::vector<Light_*> ChooseFrameLights();

    bool Offer(ViewerMessage message, ui::LResult* result = nullptr);
    void DispatchButton(const ui::MouseEvent& e, bool down);
    // The common start of a left or middle press; false when the walk or the sink takes it.
    bool PressStartsNavigation(ui::Point client, ui::MouseButton button);
    ViewerPickHit PickForSink(ui::Point client);
    bool InitRenderer();
    void TearDown();
    bool EnsureBackBuffer();
    void ResizeBackBuffer();
    bool PrepareFrame();
    void FinishFrame();
    void UpdateView();
    void AfterObjectsAdded(bool sceneWasEmpty);
    void ReleaseObjects(ViewerContext& context);
    void RecentreOn(const Box3& bounds);
    void RefreshRotationCentre();
    void MarkViewDirty();
    void ThrowOnRelease(std::uint32_t pressTime);
    void BuildFrameLights();
    void RebuildBackground();
    void ReleaseBackground(ViewerContext& context);
    void AimDefaultLight();
    float WalkStep(int repeat) const;

    std::vector<ViewerContext*> contexts_;
    ViewerContext* context_ = nullptr;
    std::vector<zvhObjectWrapper> exclusion_;
    std::vector<base::Guid> identifiers_;
    std::vector<zvhLightWrapper> frameLights_;
    CZVLightBufferRunner lightBufferRunner_{*this};
    zvhLightWrapper defaultLight_;
    zvhBackBufferWrapper backBuffer_;
    ZVRenderParams renderParams_{};
    image::Bitmap frame_;
    bool frameFresh_ = false;
    bool preparingFrame_ = false;

    RedrawTimerUsers timerUsers_;
    bool timerEnabled_ = true;
    std::uint32_t navMode_ = kNavigateNone;
    std::uint32_t navOptions_ = 0;
    enum CaptureState : std::uint32_t { kIdle = 0, kWalking = 1, kRotating = 2 };
    CaptureState captureState_ = kIdle;
    bool dragged_ = false;
    ui::Point cursor_;
    ui::Point anchor_;
    math::Vec2 dragSum_;
    ui::Size dragThreshold_;
    std::uint32_t pressTime_ = 0;
    std::uint32_t walkTime_ = 0;
    std::uint8_t buttons_ = 0;
    bool walkActive_ = false;
    std::uint32_t spinStamp_ = 0;
    std::uint32_t frameCount_ = 0;
    std::uint32_t frameClock_ = 0;
    std::uint32_t animationClockStart_ = 0;
    bool engineStarted_ = false;
    bool enabled_ = true;
    bool visible_ = true;  // cleared for good when no back buffer can be made
    std::uint32_t renderMode_ = 0x20000;
};

}  // namespace zoruvis
