/*
 * Builds menus from reference-counted entries and turns the user's choice into a control value.
 * The value is the index of the current entry with separators counted, so adding and removing
 * entries also moves the maximum. popup clears the last result, stores the callback and asks the
 * frame to open the menu; popupClosed ends the round with an index, or -1 for a cancel. A valid
 * index produces a full edit for the listeners and runs a command entry, and the callback comes
 * last in either case.
 */
#include "coptionmenu.h"

#include "../cdrawcontext.h"
#include "../cframe.h"
#include "../events.h"
#include "../platform/common/frameimpl.h"

#include <algorithm>

namespace VSTGUI
{

CMenuItem::CMenuItem(const UTF8String& title, int32_t flags, UTF8StringPtr /*keycode*/,
                     int32_t /*keyModifiers*/, CBitmap* /*icon*/)
    : title(title), flags(flags)
{
}

CMenuItem::CMenuItem(const UTF8String& title, COptionMenu* submenu, CBitmap* /*icon*/)
    : title(title), flags(kNoFlags)
{
    // The item adds its own reference to the submenu; the caller keeps the one it had.
    setSubmenu(submenu);
}

CMenuItem::CMenuItem(const CMenuItem& item)
    : IReference(), CBaseObject(item), title(item.title), flags(item.flags)
{
    // The copy points at the same submenu with a reference of its own; the submenu is not cloned.
    setSubmenu(item.submenu);
}

CMenuItem::~CMenuItem() noexcept
{
    setSubmenu(nullptr);
}

void CMenuItem::setChecked(bool state)
{
    flags = state ? (flags | kChecked) : (flags & ~kChecked);
}

void CMenuItem::setEnabled(bool state)
{
    // The bit is stored inverted, so an item made with kNoFlags starts enabled.
    flags = state ? (flags & ~kDisabled) : (flags | kDisabled);
}

void CMenuItem::setIsTitle(bool state)
{
    flags = state ? (flags | kTitle) : (flags & ~kTitle);
}

void CMenuItem::setSubmenu(COptionMenu* menu)
{
    if (menu == submenu)
        return;
    // The new reference is taken before the old one is dropped, because releasing the old submenu
    // could free the last holder of the new one.
    if (menu)
        menu->remember();
    if (submenu)
        submenu->forget();
    submenu = menu;
}

CCommandMenuItem::CCommandMenuItem(const UTF8String& title, int32_t flags) : CMenuItem(title, flags)
{
}

void CCommandMenuItem::setActions(SelectedCallbackFunction&& selected)
{
    selectedFunc = std::move(selected);
}

void CCommandMenuItem::execute()
{
    // Calling an empty std::function would throw, so an item without an action does nothing.
    if (selectedFunc)
        selectedFunc(this);
}

COptionMenu::COptionMenu() : COptionMenu(CRect(), nullptr, -1) {}

COptionMenu::COptionMenu(const CRect& size, IControlListener* listener, int32_t tag,
                         CBitmap* background, CBitmap* /*bgWhenClick*/, const int32_t style)
    : CParamDisplay(size, background, style), menuItems(new CMenuItemList)
{
    // The base constructor leaves the listener null, the tag at -1 and the focus off, so all three
    // are set here.
    this->listener = listener;
    this->tag = tag;
    setMin(0.f);
    setMax(0.f);
    setWantsFocus(true);
}

// The list is copied but its entries are shared, so checking an entry in the copy also shows in
// the source. The last result and the callback are not carried over.
COptionMenu::COptionMenu(const COptionMenu& m)
    : IReference(), CParamDisplay(m), menuItems(new CMenuItemList(*m.menuItems))
{
}

COptionMenu::~COptionMenu() noexcept
{
    delete menuItems;
}

CMenuItem* COptionMenu::addEntry(CMenuItem* item, int32_t index)
{
    if (!item)
        return nullptr;
    auto shared = owned(item);
    // With three entries, index 1 inserts before the second one, while -1 or 3 appends.
    if (index < 0 || index >= static_cast<int32_t>(menuItems->size()))
        menuItems->push_back(shared);
    else
        menuItems->insert(menuItems->begin() + index, shared);
    setMax(std::max(0.f, static_cast<float>(menuItems->size()) - 1.f));
    return item;
}

CMenuItem* COptionMenu::addEntry(const UTF8String& title, int32_t index, int32_t itemFlags)
{
    // A title of just "-" makes a separator, and itemFlags is then not used.
    if (title == "-")
        return addSeparator(index);
    return addEntry(new CMenuItem(title, itemFlags), index);
}

CMenuItem* COptionMenu::addEntry(COptionMenu* submenu, const UTF8String& title)
{
    return addEntry(new CMenuItem(title, submenu));
}

CMenuItem* COptionMenu::addSeparator(int32_t index)
{
    return addEntry(new CMenuItem("", CMenuItem::kSeparator), index);
}

CMenuItem* COptionMenu::getCurrent() const
{
    return getEntry(static_cast<int32_t>(value));
}

int32_t COptionMenu::getCurrentIndex(bool countSeparator) const
{
    const auto current = static_cast<int32_t>(value);
    if (countSeparator)
        return current;
    // Counts the entries before the current one that are not separators. For A, separator, B and a
    // value of 2, only A counts, so the result is 1.
    int32_t index = 0;
    for (int32_t i = 0; i < current && i < getNbEntries(); ++i)
        if (!(*menuItems)[static_cast<size_t>(i)]->isSeparator())
            ++index;
    return index;
}

bool COptionMenu::setCurrent(int32_t index, bool countSeparator)
{
    if (!countSeparator)
    {
        // Turns an index that skips separators into a list index. For A, separator, B and index 1,
        // seen is 0 at A and 1 at B, so index becomes 2.
        int32_t seen = -1;
        for (int32_t i = 0; i < getNbEntries(); ++i)
            if (!(*menuItems)[static_cast<size_t>(i)]->isSeparator() && ++seen == index)
            {
                index = i;
                break;
            }
    }
    if (index < 0 || index >= getNbEntries())
        return false;
    setValue(static_cast<float>(index));
    invalid();
    return true;
}

CMenuItem* COptionMenu::getEntry(int32_t index) const
{
    if (index < 0 || index >= getNbEntries())
        return nullptr;
    return (*menuItems)[static_cast<size_t>(index)];
}

int32_t COptionMenu::getNbEntries() const
{
    return static_cast<int32_t>(menuItems->size());
}

bool COptionMenu::removeEntry(int32_t index)
{
    if (index < 0 || index >= getNbEntries())
        return false;
    menuItems->erase(menuItems->begin() + index);
    // Three entries left give a maximum of 2, and none gives 0 instead of -1. setMax also pulls
    // the value down: if it was 3, it becomes 2.
    setMax(std::max(0.f, static_cast<float>(menuItems->size()) - 1.f));
    return true;
}

bool COptionMenu::removeAllEntry()
{
    menuItems->clear();
    setMax(0.f);
    return true;
}

bool COptionMenu::checkEntry(int32_t index, bool state)
{
    CMenuItem* item = getEntry(index);
    if (!item || item->isSeparator())
        return false;
    item->setChecked(state);
    return true;
}

bool COptionMenu::checkEntryAlone(int32_t index)
{
    if (!getEntry(index))
        return false;
    // Works like a radio group: the pass that checks one entry clears the rest.
    for (int32_t i = 0; i < getNbEntries(); ++i)
        (*menuItems)[static_cast<size_t>(i)]->setChecked(i == index);
    return true;
}

bool COptionMenu::isCheckEntry(int32_t index) const
{
    CMenuItem* item = getEntry(index);
    return item && item->isChecked();
}

CMenuItemList* COptionMenu::getItems() const
{
    // This is the live list, still owned by the menu. Entries added or removed through it do not
    // update the maximum, as addEntry and removeEntry do.
    return menuItems;
}

COptionMenu* COptionMenu::getLastItemMenu(int32_t& idxInMenu) const
{
    idxInMenu = lastResult;
    return lastResult >= 0 ? const_cast<COptionMenu*>(this) : nullptr;
}

bool COptionMenu::popup(CFrame* frame, const CPoint& frameLocation, const PopupCallback& callback)
{
    if (!frame || !frame->getPlatformFrame() || menuItems->empty())
        return false;
    // Until popupClosed runs, getLastResult gives -1 and not the choice of an earlier popup.
    lastResult = -1;
    popupCallback = callback;
    frame->impl().openMenu(*frame, this, frameLocation);
    return true;
}

bool COptionMenu::popup()
{
    auto* frame = getFrame();
    if (!frame)
        return false;
    CPoint where = size.getTopLeft();
    localToFrame(where);
    return popup(frame, where);
}

void COptionMenu::popupClosed(int32_t index)
{
    SharedPointer<COptionMenu> keep(this);
    // Taken out of the member before it runs, so the callback can open the menu again with a new
    // callback. A moved-from std::function has unspecified content, hence the explicit reset.
    PopupCallback callback = std::move(popupCallback);
    popupCallback = nullptr;
    // An index of -1 or one past the end finds no entry and counts as a cancel.
    CMenuItem* item = getEntry(index);
    lastResult = item ? index : -1;
    if (item)
    {
        beginEdit();
        setValue(static_cast<float>(index));
        valueChanged();
        endEdit();
        invalid();
        if (auto* command = dynamic_cast<CCommandMenuItem*>(item))
        {
            SharedPointer<CMenuItem> keepItem(item);
            command->execute();
        }
    }
    if (callback)
        callback(this);
}

void COptionMenu::setValue(float val)
{
    CParamDisplay::setValue(val);
    invalid();
}

void COptionMenu::draw(CDrawContext* pContext)
{
    if (!pContext)
        return;
    drawBack(pContext);
    // An empty menu has no current entry and draws just its background.
    if (CMenuItem* item = getCurrent(); item && !(style & kNoTextStyle))
        drawPlatformText(pContext, item->getTitle().data());
    setDirty(false);
}

void COptionMenu::onMouseDownEvent(MouseDownEvent& event)
{
    if (!event.buttonState.isLeft())
        return;
    // If no menu opens, for example because it has no entries, the event stays unconsumed.
    if (popup())
    {
        event.consumed = true;
        event.ignoreFollowUpMoveAndUpEvents(true);
    }
}

void COptionMenu::onKeyboardEvent(KeyboardEvent& event)
{
    if (event.type == EventType::KeyDown && event.modifiers.empty() &&
        (event.virt == VirtualKey::Return || event.virt == VirtualKey::Space))
        if (popup())
            event.consumed = true;
}

} // namespace VSTGUI
