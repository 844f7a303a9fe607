// Writes the LV2 bundle's descriptions from the product's own tables: manifest.ttl (the
// plug-in and its editor) and the plug-in's ports. Run at build time:
// barvox-lv2-ttl BUNDLE_DIR. The version is the project's.
#include "formats/lv2/Lv2Ports.h"
#include "formats/lv2/Lv2Uris.h"
#include "framework/controller/Utf16Text.h"
#include "framework/core/CcNames.h"
#include "framework/core/Version.h"
#include "product/BarvoxIds.h"
#include "product/BarvoxValueText.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace
{

using namespace vxm::barvox;
using namespace vxm::barvox::lv2;

constexpr const char* kPrefixes = R"(@prefix atom:  <http://lv2plug.in/ns/ext/atom#> .
@prefix doap:  <http://usefulinc.com/ns/doap#> .
@prefix foaf:  <http://xmlns.com/foaf/0.1/> .
@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .
@prefix midi:  <http://lv2plug.in/ns/ext/midi#> .
@prefix opts:  <http://lv2plug.in/ns/ext/options#> .
@prefix pprops: <http://lv2plug.in/ns/ext/port-props#> .
@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .
@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .
@prefix rsz:   <http://lv2plug.in/ns/ext/resize-port#> .
@prefix time:  <http://lv2plug.in/ns/ext/time#> .
@prefix ui:    <http://lv2plug.in/ns/extensions/ui#> .
@prefix urid:  <http://lv2plug.in/ns/ext/urid#> .

)";

// Room for a block's worth of events at the plug-in's queue capacity.
constexpr int kAtomBufferBytes = 32768;

std::string quoted(const std::string& text)
{
    std::string out = "\"";
    for (char c : text)
    {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + '"';
}

std::string titleOf(const mfk::ParamDef& def)
{
    std::u16string name(def.name, def.nameLength);
    return mfk::utf8FromUtf16(name.c_str()).value_or("?");
}

void scalePoint(std::ostream& out, int value, const std::string& label)
{
    out << "        lv2:scalePoint [ rdfs:label " << quoted(label) << " ; rdf:value " << value
        << " ] ;\n";
}

// Scale points for the controller numbers that have a conventional name, labelled as hosts show
// the value.
void controllerScalePoints(std::ostream& out, int minValue, int maxValue, const mfk::ParamDef* row)
{
    for (int cc = minValue; cc <= maxValue; ++cc)
    {
        const char* name = mfk::standardControllerName(cc);
        if (!name)
            continue;
        scalePoint(out, cc, row ? valueText(*row, cc) : std::to_string(cc) + " " + name);
    }
}

void portHead(std::ostream& out, size_t index, const char* type, const char* symbol,
              const std::string& name)
{
    out << "    [\n        a " << type << " ;\n        lv2:index " << index
        << " ;\n        lv2:symbol " << quoted(symbol) << " ;\n        lv2:name " << quoted(name)
        << " ;\n";
}

void portRange(std::ostream& out, double minValue, double maxValue, double defaultValue)
{
    out << "        lv2:default " << static_cast<int>(defaultValue) << " ;\n        lv2:minimum "
        << static_cast<int>(minValue) << " ;\n        lv2:maximum " << static_cast<int>(maxValue)
        << " ;\n";
}

void atomPort(std::ostream& out, size_t index, const PortRow& port)
{
    switch (port.role)
    {
    case PortRole::MidiIn:
        portHead(out, index, "lv2:InputPort, atom:AtomPort", port.symbol, "MIDI in");
        out << "        atom:bufferType atom:Sequence ;\n"
               "        atom:supports midi:MidiEvent, time:Position ;\n"
               "        lv2:designation lv2:control ;\n";
        break;
    case PortRole::MidiOut:
        portHead(out, index, "lv2:OutputPort, atom:AtomPort", port.symbol, "MIDI out");
        out << "        atom:bufferType atom:Sequence ;\n        atom:supports midi:MidiEvent ;\n";
        break;
    default:
        portHead(out, index, "lv2:OutputPort, atom:AtomPort", port.symbol, "Editor notifications");
        out << "        atom:bufferType atom:Sequence ;\n";
        break;
    }
    out << "        rsz:minimumSize " << kAtomBufferBytes << " ;\n";
}

void paramPort(std::ostream& out, size_t index, const PortRow& port)
{
    const mfk::ParamDef& def = *findParam(port.id);
    const bool output = port.role == PortRole::Output;
    portHead(out, index,
             output ? "lv2:OutputPort, lv2:ControlPort" : "lv2:InputPort, lv2:ControlPort",
             port.symbol, titleOf(def));
    portRange(out, def.minValue, def.maxValue, def.defaultValue);
    out << "        lv2:portProperty lv2:integer";
    if (def.access == mfk::ParamAccess::Hidden)
        out << ", pprops:notAutomatic";
    out << " ;\n";
    if (def.kind == mfk::ParamKind::CcNumber)
        controllerScalePoints(out, static_cast<int>(def.minValue), static_cast<int>(def.maxValue),
                              &def);
    if (output)
        scalePoint(out, static_cast<int>(def.minValue), valueText(def, def.minValue));
}

void settingPort(std::ostream& out, size_t index, const PortRow& port)
{
    const mfk::SettingDef& def = *findSettingRow(port.id);
    portHead(out, index, "lv2:InputPort, lv2:ControlPort", port.symbol, def.title);
    portRange(out, def.minValue, def.maxValue, def.defaultValue);
    out << "        lv2:portProperty lv2:integer, pprops:notAutomatic";
    if (def.kind == mfk::SettingKind::Choice)
        out << ", lv2:enumeration";
    out << " ;\n";
    if (def.kind == mfk::SettingKind::Choice)
        for (int32_t v = def.minValue; v <= def.maxValue; ++v)
            scalePoint(out, v, mfk::settingChoice(def, v)->name);
    if (def.kind == mfk::SettingKind::Controller && def.minValue < 0)
        scalePoint(out, def.minValue, "Organ's own");
    if (def.kind == mfk::SettingKind::Controller)
        controllerScalePoints(out, std::max(def.minValue, 0), def.maxValue, nullptr);
}

std::string pluginTtl(int minor, int micro)
{
    std::ostringstream out;
    out << kPrefixes << "<" << kPluginUri << ">\n"
        << "    a lv2:Plugin, lv2:MIDIPlugin ;\n"
        << "    doap:name " << quoted(kProcessorName) << " ;\n"
        << "    doap:license <https://spdx.org/licenses/GPL-3.0-or-later> ;\n"
        << "    lv2:project <" << kProjectUri << "> ;\n"
        << "    lv2:minorVersion " << minor << " ;\n    lv2:microVersion " << micro << " ;\n"
        << "    lv2:requiredFeature urid:map ;\n"
        << "    lv2:optionalFeature lv2:hardRTCapable ;\n"
        << "    ui:ui <" << kUiUri << "> ;\n"
        << "    lv2:port\n";
    for (size_t p = 0; p < kPorts.size(); ++p)
    {
        const PortRow& port = kPorts[p];
        if (port.role == PortRole::Setting)
            settingPort(out, p, port);
        else if (port.role == PortRole::Param || port.role == PortRole::Output)
            paramPort(out, p, port);
        else
            atomPort(out, p, port);
        out << "    ]" << (p + 1 < kPorts.size() ? " ,\n" : " .\n");
    }
    out << "\n<" << kProjectUri << ">\n"
        << "    a doap:Project ;\n"
        << "    doap:name " << quoted(kProcessorName) << " ;\n"
        << "    doap:maintainer [ foaf:name " << quoted(kVendor) << " ] .\n";
    return out.str();
}

std::string manifestTtl()
{
    std::ostringstream out;
    out << kPrefixes << "<" << kPluginUri << ">\n"
        << "    a lv2:Plugin, lv2:MIDIPlugin ;\n"
        << "    lv2:binary <" << kDspBinary << "> ;\n"
        << "    rdfs:seeAlso <" << kPluginTtl << "> .\n\n"
        << "<" << kUiUri << ">\n"
        << "    a ui:X11UI ;\n"
        << "    ui:binary <" << kUiBinary << "> ;\n"
        << "    lv2:requiredFeature urid:map, ui:idleInterface, ui:parent ;\n"
        << "    lv2:optionalFeature ui:resize, ui:touch, opts:options ;\n"
        << "    opts:supportedOption ui:scaleFactor ;\n"
        << "    lv2:extensionData ui:idleInterface ;\n"
        << "    ui:portNotification [\n"
        << "        ui:plugin <" << kPluginUri << "> ;\n"
        << "        lv2:symbol " << quoted(kPorts[kNotifyPort].symbol) << " ;\n"
        << "        ui:notifyType atom:Atom\n"
        << "    ] .\n";
    return out.str();
}

bool write(const std::string& path, const std::string& text)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    file.close();
    if (!file)
    {
        std::fprintf(stderr, "barvox-lv2-ttl: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: barvox-lv2-ttl BUNDLE_DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    return write(dir + "/manifest.ttl", manifestTtl()) &&
                   write(dir + "/" + kPluginTtl, pluginTtl(mfk::kVersionMinor, mfk::kVersionPatch))
               ? 0
               : 1;
}
