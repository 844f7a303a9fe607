// DirectWrite's factory and the font collections the toolkit draws with: the system's and a
// private one made from the font files of a folder.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct IDWriteFactory;
struct IDWriteFontCollection;

namespace VSTGUI
{
namespace DWriteFonts
{

bool start();
// Drops the private collection and the factory.
void stop();
IDWriteFactory* factory();

// Makes the font files (.ttf, .otf, .ttc) of folder the private collection, replacing the last
// one; false when the folder holds none.
bool setFontFolder(const std::wstring& folder);

// Calls emit with the system's families, then those only the private collection has; false
// when nothing can be listed.
bool forEachFamily(const std::function<bool(const std::string&)>& emit);
std::vector<std::string> privateFamilies();

// family when a collection holds it; else the first installed of a list of stand-ins (fixed-pitch
// ones for "Consolas" and "monospace"), as Windows substitutes a missing face; else the first
// family the system has.
std::wstring resolveFamily(const std::wstring& family);

// The collection that holds family (the private one first), null for the system's.
IDWriteFontCollection* collectionFor(const std::wstring& family);

std::wstring toWide(const std::string& utf8);
std::string toUtf8(const std::wstring& wide);

} // namespace DWriteFonts
} // namespace VSTGUI
