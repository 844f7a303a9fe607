// The LV2 plug-in's editor: the linked VST 3 controller and its editor view in the host's
// parent window, driven by the host's idle calls. The controller's edits go to the ports through
// the host's write function, its messages to the processor as atom objects; the ports' values and
// the processor's answers come back through port_event.
#pragma once

#include "formats/common/EditorHost.h"
#include "formats/common/Instance.h"
#include "formats/common/RunLoop.h"
#include "formats/lv2/Lv2Ports.h"

#include <lv2/atom/atom.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <array>
#include <memory>

namespace vxm::barvox::lv2
{

class Lv2Ui
{
public:
    // Null without urid:map or a parent window, or when the editor cannot open.
    static Lv2Ui* create(LV2UI_Write_Function write, LV2UI_Controller host, LV2UI_Widget* widget,
                         const LV2_Feature* const* features);
    ~Lv2Ui();

    void portEvent(uint32_t port, uint32_t size, uint32_t format, const void* buffer);
    int idle();

private:
    class ProcessorStandIn;

    Lv2Ui(LV2UI_Write_Function write, LV2UI_Controller host, LV2_URID_Map* map);
    bool open(const LV2_Feature* const* features, LV2UI_Widget* widget);
    void writePort(uint32_t id, float plain);
    bool writeMessage(Steinberg::Vst::IMessage* message);
    void readMessage(const LV2_Atom* atom);
    void takeControllerSettings();
    void touch(uint32_t id, bool grabbed);
    // The settings the ports hold, to the controller as a processor's state is given to it.
    void syncSettings();

    LV2UI_Write_Function write;
    LV2UI_Controller host;
    LV2_URID_Map* map;
    const LV2UI_Resize* resize = nullptr;
    const LV2UI_Touch* touchFeature = nullptr;
    struct Urids
    {
        LV2_URID eventTransfer, atomObject, atomBlank, atomChunk, message, messageBytes;
    } urid;

    // What the instance and the view use goes after them.
    mfk::format::RunLoop loop;
    mfk::format::EditHandler handler;
    std::unique_ptr<ProcessorStandIn> standIn;
    mfk::format::Instance instance;
    std::unique_ptr<mfk::format::EditorHost> editor;

    // The settings' plain values as the ports hold them.
    std::array<int32_t, kSettings.size()> settings{};
    bool settingsChanged = false;
};

} // namespace vxm::barvox::lv2
