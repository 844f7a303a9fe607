#include "formats/lv2/Lv2Ui.h"

#include "formats/lv2/Lv2Support.h"
#include "formats/lv2/Lv2Uris.h"
#include "formats/lv2/MessageBytes.h"
#include "framework/controller/ControllerBase.h"
#include "framework/core/EditMessage.h"
#include "framework/core/ProcessorState.h"
#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"
#include "public.sdk/source/common/memorystream.h"

#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/options/options.h>

#include <xcb/xcb.h>

#include <cmath>
#include <cstring>
#include <new>

namespace vxm::barvox::lv2
{

using namespace Steinberg;

namespace
{

float scaleFactorOf(const LV2_Feature* const* features, LV2_URID_Map* map)
{
    const void* value = option(features, map, LV2_UI__scaleFactor, LV2_ATOM__Float, sizeof(float));
    return value ? *static_cast<const float*>(value) : 1.0f;
}

// The editor's own window inside the parent, which hosts that embed by XEMBED want as the
// widget: the parent's newest child.
xcb_window_t childOf(xcb_window_t parent)
{
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    xcb_window_t child = 0;
    if (!xcb_connection_has_error(c))
        if (xcb_query_tree_reply_t* tree =
                xcb_query_tree_reply(c, xcb_query_tree(c, parent), nullptr))
        {
            const int n = xcb_query_tree_children_length(tree);
            if (n > 0)
                child = xcb_query_tree_children(tree)[n - 1];
            free(tree);
        }
    xcb_disconnect(c);
    return child;
}

int32_t settingIndex(uint32_t id)
{
    for (size_t s = 0; s < kSettings.size(); ++s)
        if (kSettings[s].id == id)
            return static_cast<int32_t>(s);
    return -1;
}

} // namespace

// Where the controller's messages to its processor arrive: settings edits become port writes,
// the controller's other messages become atom objects for the DSP.
class Lv2Ui::ProcessorStandIn final : public StandIn
{
public:
    explicit ProcessorStandIn(Lv2Ui& ui) : ui(ui) {}

    tresult PLUGIN_API notify(Vst::IMessage* message) override
    {
        mfk::ParamEdit edit{};
        if (mfk::readParamEdit(message, edit))
        {
            if (const mfk::SettingDef* row = findSettingRow(edit.id))
                ui.writePort(edit.id, static_cast<float>(mfk::settingPlain(*row, edit.value)));
            else if (const mfk::ParamDef* param = findParam(edit.id))
                ui.writePort(edit.id,
                             static_cast<float>(mfk::plainFromNormalized(*param, edit.value)));
            return kResultOk;
        }
        return ui.writeMessage(message) ? kResultOk : kResultFalse;
    }

private:
    Lv2Ui& ui;
};

Lv2Ui::Lv2Ui(LV2UI_Write_Function write, LV2UI_Controller host, LV2_URID_Map* map)
    : write(write), host(host), map(map), standIn(std::make_unique<ProcessorStandIn>(*this)),
      instance("LV2 host")
{
    auto u = [map](const char* uri) { return map->map(map->handle, uri); };
    urid = {u(LV2_ATOM__eventTransfer), u(LV2_ATOM__Object), u(LV2_ATOM__Blank),
            u(LV2_ATOM__Chunk),         u(kMessageUri),      u(kMessageBytesUri)};
    for (size_t s = 0; s < kSettings.size(); ++s)
        settings[s] = kSettings[s].defaultValue;
}

Lv2Ui::~Lv2Ui()
{
    // Closing the view ends a Learn; the controller says so through the stand-in.
    editor.reset();
}

Lv2Ui* Lv2Ui::create(LV2UI_Write_Function write, LV2UI_Controller host, LV2UI_Widget* widget,
                     const LV2_Feature* const* features)
{
    auto* map = static_cast<LV2_URID_Map*>(const_cast<void*>(feature(features, LV2_URID__map)));
    if (!map || !write)
        return nullptr;
    std::unique_ptr<Lv2Ui> ui(new (std::nothrow) Lv2Ui(write, host, map));
    return ui && ui->open(features, widget) ? ui.release() : nullptr;
}

bool Lv2Ui::open(const LV2_Feature* const* features, LV2UI_Widget* widget)
{
    const void* parent = feature(features, LV2_UI__parent);
    if (!parent)
        return false;
    resize = static_cast<const LV2UI_Resize*>(feature(features, LV2_UI__resize));
    touchFeature = static_cast<const LV2UI_Touch*>(feature(features, LV2_UI__touch));
    std::string error;
    if (!instance.open(mfk::format::Instance::kController, error) ||
        !instance.connectTo(standIn.get()))
        return false;
    Vst::IEditController* controller = instance.controller();
    handler.onPerform = [this](Vst::ParamID id, Vst::ParamValue normalized)
    {
        if (const mfk::ParamDef* row = findParam(id))
            writePort(id, static_cast<float>(mfk::plainFromNormalized(*row, normalized)));
    };
    handler.onBegin = [this](Vst::ParamID id) { touch(id, true); };
    handler.onEnd = [this](Vst::ParamID id) { touch(id, false); };
    handler.onDirty = [this](bool dirty)
    {
        if (dirty)
            takeControllerSettings();
    };
    controller->setComponentHandler(&handler);

    editor = std::make_unique<mfk::format::EditorHost>(controller, loop);
    editor->onResize = [this](int width, int height)
    { return resize && resize->ui_resize(resize->handle, width, height) == 0; };
    const auto parentWindow = static_cast<unsigned long>(reinterpret_cast<uintptr_t>(parent));
    int width = 0, height = 0;
    if (!editor->open(parentWindow, width, height, error))
        return false;
    if (const float scale = scaleFactorOf(features, map); scale > 0 && scale != 1.0f)
    {
        IPtr<IPlugViewContentScaleSupport> scaling =
            FUnknownPtr<IPlugViewContentScaleSupport>(editor->plugView());
        if (scaling)
            scaling->setContentScaleFactor(scale);
        ViewRect rect;
        if (editor->plugView()->getSize(&rect) == kResultOk)
            width = rect.getWidth(), height = rect.getHeight();
    }
    if (resize)
        resize->ui_resize(resize->handle, width, height);
    const xcb_window_t child = childOf(static_cast<xcb_window_t>(parentWindow));
    *widget = reinterpret_cast<LV2UI_Widget>(static_cast<uintptr_t>(child ? child : parentWindow));
    return true;
}

void Lv2Ui::writePort(uint32_t id, float plain)
{
    const int32_t port = portOf(id);
    if (port < 0 || kPorts[static_cast<size_t>(port)].role == PortRole::Output)
        return;
    if (const int32_t s = settingIndex(id); s >= 0)
        settings[static_cast<size_t>(s)] = static_cast<int32_t>(plain);
    write(host, static_cast<uint32_t>(port), sizeof(float), 0, &plain);
}

void Lv2Ui::touch(uint32_t id, bool grabbed)
{
    const int32_t port = portOf(id);
    if (touchFeature && port >= 0)
        touchFeature->touch(touchFeature->handle, static_cast<uint32_t>(port), grabbed);
}

bool Lv2Ui::writeMessage(Vst::IMessage* message)
{
    uint8_t bytes[kMaxMessageBytes];
    const size_t size = messageBytes(message, bytes, sizeof bytes);
    if (size == 0)
        return false;
    alignas(8) uint8_t buffer[kMaxMessageBytes + 64];
    LV2_Atom_Forge forge;
    lv2_atom_forge_init(&forge, map);
    lv2_atom_forge_set_buffer(&forge, buffer, sizeof(buffer));
    LV2_Atom_Forge_Frame frame;
    auto* atom =
        reinterpret_cast<LV2_Atom*>(lv2_atom_forge_object(&forge, &frame, 0, urid.message));
    lv2_atom_forge_key(&forge, urid.messageBytes);
    lv2_atom_forge_atom(&forge, static_cast<uint32_t>(size), urid.atomChunk);
    lv2_atom_forge_write(&forge, bytes, static_cast<uint32_t>(size));
    lv2_atom_forge_pop(&forge, &frame);
    write(host, kMidiInPort, lv2_atom_total_size(atom), urid.eventTransfer, atom);
    return true;
}

// The processor's answer to the controller, as a VST 3 host's connection delivers it.
void Lv2Ui::readMessage(const LV2_Atom* atom)
{
    if (atom->type != urid.atomObject && atom->type != urid.atomBlank)
        return;
    const auto* object = reinterpret_cast<const LV2_Atom_Object*>(atom);
    if (object->body.otype != urid.message)
        return;
    const LV2_Atom* bytes = nullptr;
    lv2_atom_object_get(object, urid.messageBytes, &bytes, 0);
    if (!bytes || bytes->type != urid.atomChunk)
        return;
    IPtr<Vst::IMessage> message = owned(instance.hostContext().messages().take());
    if (message &&
        readMessageBytes(reinterpret_cast<const uint8_t*>(bytes + 1), bytes->size, *message))
        instance.controllerConnection()->notify(message);
}

// Settings the controller took from the processor (a learned controller, learned drawbars) go
// to their ports, which the host stores.
void Lv2Ui::takeControllerSettings()
{
    auto* controller = dynamic_cast<mfk::ControllerBase*>(instance.controller());
    if (!controller)
        return;
    for (size_t s = 0; s < kSettings.size(); ++s)
        if (const int32_t v = controller->getSetting(kSettings[s].id); v != settings[s])
            writePort(kSettings[s].id, static_cast<float>(v));
}

void Lv2Ui::portEvent(uint32_t port, uint32_t size, uint32_t format, const void* buffer)
{
    if (port >= kPorts.size() || !buffer)
        return;
    const PortRow& row = kPorts[port];
    if (format == urid.eventTransfer && row.role == PortRole::Notify)
    {
        if (size >= sizeof(LV2_Atom))
            readMessage(static_cast<const LV2_Atom*>(buffer));
        return;
    }
    if (format != 0 || size != sizeof(float))
        return;
    const float value = *static_cast<const float*>(buffer);
    if (std::isnan(value))
        return;
    if (row.role == PortRole::Param || row.role == PortRole::Output)
    {
        const mfk::ParamDef& def = *findParam(row.id);
        instance.controller()->setParamNormalized(
            row.id, mfk::normalizedFromPlain(def, std::lround(value)));
    }
    else if (row.role == PortRole::Setting)
    {
        const auto s = static_cast<size_t>(settingIndex(row.id));
        const int32_t plain =
            mfk::clampSetting(kSettings[s], static_cast<int32_t>(std::lround(value)));
        if (settings[s] != plain)
        {
            settings[s] = plain;
            settingsChanged = true;
        }
    }
}

void Lv2Ui::syncSettings()
{
    if (!settingsChanged)
        return;
    settingsChanged = false;
    std::array<mfk::StateEntry, kSettings.size()> entries{};
    for (size_t s = 0; s < kSettings.size(); ++s)
        entries[s] = {kSettings[s].id, mfk::settingNormalized(kSettings[s], settings[s])};
    IPtr<MemoryStream> stream = owned(new MemoryStream);
    if (mfk::writeState(stream, mfk::kStateVersion, entries.data(), entries.size()) != kResultOk)
        return;
    stream->seek(0, IBStream::kIBSeekSet, nullptr);
    instance.controller()->setComponentState(stream);
}

int Lv2Ui::idle()
{
    syncSettings();
    loop.runDue();
    return 0;
}

} // namespace vxm::barvox::lv2

namespace
{

using vxm::barvox::lv2::Lv2Ui;

LV2UI_Handle instantiate(const LV2UI_Descriptor*, const char*, const char*,
                         LV2UI_Write_Function write, LV2UI_Controller controller,
                         LV2UI_Widget* widget, const LV2_Feature* const* features)
{
    return Lv2Ui::create(write, controller, widget, features);
}

void cleanup(LV2UI_Handle ui)
{
    delete static_cast<Lv2Ui*>(ui);
}

void portEvent(LV2UI_Handle ui, uint32_t port, uint32_t size, uint32_t format, const void* buffer)
{
    static_cast<Lv2Ui*>(ui)->portEvent(port, size, format, buffer);
}

int idle(LV2UI_Handle ui)
{
    return static_cast<Lv2Ui*>(ui)->idle();
}

const LV2UI_Idle_Interface kIdle = {idle};

const void* extensionData(const char* uri)
{
    return std::strcmp(uri, LV2_UI__idleInterface) == 0 ? &kIdle : nullptr;
}

const LV2UI_Descriptor kDescriptor = {vxm::barvox::lv2::kUiUri, instantiate, cleanup, portEvent,
                                      extensionData};

} // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index)
{
    return index == 0 ? &kDescriptor : nullptr;
}
