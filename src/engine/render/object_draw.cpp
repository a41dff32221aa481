// The draw entry of an object: the model draw of its model on the call's device.

#include "engine/geometry/object.h"
#include "engine/render/model_draw.h"
#include "engine/render/view.h"
#include "platform/math/plane.h"

base::HResult Object_::Draw(const ObjectDrawCall& call) {
    if (model_ == nullptr) {
        return base::kFail;
    }
    Model_* const own = model_;
    if (call.model != nullptr && call.model->PartCount() <= own->PartCount()) {
        model_ = call.model;
    }
    const math::Mat4 savedWorld = world_;
    const math::Mat4 savedInverse = inverse_;
    const float savedDeterminant = determinant_;
    const bool turned = billboard && call.view != nullptr;
    if (turned) {
        ApplyBillboardTransform(*call.view);
    }
    if (model_->PartCount() != 0) {
        model_->eyePoint =
            call.eye != nullptr ? math::TransformCoord(*call.eye, inverse_) : math::Vec3{};
        drawn = 1;
        BindModel();
        const float side = math::DotCoord(clipPlane, model_->eyePoint);
        const bool clippedAway = clipPlaneOn && (determinant_ < 0 ? side > 0 : side < 0);
        if (!clippedAway && call.device != nullptr) {
            model_->drawSettings = {call.passMode, call.passId, call.states};
            auto* data = static_cast<DeviceSpecificModelData_*>(model_->GetDeviceData(call.device));
            if (data != nullptr) {
                DrawModelData(*data, call.context, call.mirror);
            }
        }
    }
    if (model_ != own) {
        // A level of detail or alternative is this object's model for the draw only: it must
        // keep neither the object as its current one nor a vertex variant made for it.
        if (model_->currentObject() == this) {
            model_->BindObject(nullptr, 0);
        }
        model_->RemoveObjectVariant(this);
    }
    model_ = own;
    if (turned) {
        world_ = savedWorld;
        inverse_ = savedInverse;
        determinant_ = savedDeterminant;
        InvalidateBounds();
    }
    return base::kOk;
}
