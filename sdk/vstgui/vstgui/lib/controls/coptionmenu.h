// Menus: entries with checked and disabled flags and separators, popped up inside the frame at
// a point, with the chosen index as the last result.
#pragma once

#include "../cstring.h"
#include "cparamdisplay.h"

#include <functional>
#include <vector>

namespace VSTGUI
{

class CMenuItem : public CBaseObject
{
public:
    enum Flags
    {
        kNoFlags = 0,
        kDisabled = 1 << 0,
        kChecked = 1 << 1,
        kSeparator = 1 << 2,
        kTitle = 1 << 3
    };

    CMenuItem(const UTF8String& title, int32_t flags = kNoFlags, UTF8StringPtr keycode = nullptr,
              int32_t keyModifiers = 0, CBitmap* icon = nullptr);
    CMenuItem(const UTF8String& title, COptionMenu* submenu, CBitmap* icon = nullptr);
    CMenuItem(const CMenuItem& item);
    ~CMenuItem() noexcept override;

    virtual void setTitle(const UTF8String& title) { this->title = title; }
    const UTF8String& getTitle() const { return title; }
    virtual void setChecked(bool state = true);
    bool isChecked() const { return (flags & kChecked) != 0; }
    virtual void setEnabled(bool state = true);
    bool isEnabled() const { return (flags & kDisabled) == 0; }
    virtual void setIsTitle(bool state = true);
    bool isTitle() const { return (flags & kTitle) != 0; }
    bool isSeparator() const { return (flags & kSeparator) != 0; }
    virtual void setSubmenu(COptionMenu* submenu);
    COptionMenu* getSubmenu() const { return submenu; }
    int32_t getFlags() const { return flags; }

    CBaseObject* newCopy() const override { return new CMenuItem(*this); }

protected:
    UTF8String title;
    int32_t flags;
    COptionMenu* submenu = nullptr;
};

// A menu item that runs a function when chosen.
class CCommandMenuItem : public CMenuItem
{
public:
    using SelectedCallbackFunction = std::function<void(CCommandMenuItem* item)>;

    CCommandMenuItem(const UTF8String& title, int32_t flags = kNoFlags);
    void setActions(SelectedCallbackFunction&& selected);
    virtual void execute();

    CBaseObject* newCopy() const override { return new CCommandMenuItem(*this); }

private:
    SelectedCallbackFunction selectedFunc;
};

using CMenuItemList = std::vector<SharedPointer<CMenuItem>>;

class COptionMenu : public CParamDisplay
{
public:
    using PopupCallback = std::function<void(COptionMenu* menu)>;

    COptionMenu();
    COptionMenu(const CRect& size, IControlListener* listener, int32_t tag,
                CBitmap* background = nullptr, CBitmap* bgWhenClick = nullptr,
                const int32_t style = 0);
    COptionMenu(const COptionMenu& menu);
    ~COptionMenu() noexcept override;

    // Takes over the caller's reference; index -1 appends.
    virtual CMenuItem* addEntry(CMenuItem* item, int32_t index = -1);
    virtual CMenuItem* addEntry(const UTF8String& title, int32_t index = -1,
                                int32_t itemFlags = CMenuItem::kNoFlags);
    virtual CMenuItem* addEntry(COptionMenu* submenu, const UTF8String& title);
    virtual CMenuItem* addSeparator(int32_t index = -1);
    virtual CMenuItem* getCurrent() const;
    // The current index; separators are counted unless countSeparator is false.
    virtual int32_t getCurrentIndex(bool countSeparator = false) const;
    virtual bool setCurrent(int32_t index, bool countSeparator = true);
    virtual CMenuItem* getEntry(int32_t index) const;
    virtual int32_t getNbEntries() const;
    virtual bool removeEntry(int32_t index);
    virtual bool removeAllEntry();
    virtual bool checkEntry(int32_t index, bool state);
    virtual bool checkEntryAlone(int32_t index);
    virtual bool isCheckEntry(int32_t index) const;
    CMenuItemList* getItems() const;

    // The index (separators counted) chosen in the last popup, -1 when it was cancelled.
    int32_t getLastResult() const { return lastResult; }
    COptionMenu* getLastItemMenu(int32_t& idxInMenu) const;

    // Opens the menu inside frame with its top-left corner at frameLocation (frame
    // coordinates). The menu stays open until an entry is chosen or it is dismissed; then the
    // callback runs with the menu (getLastResult says what was chosen). The frame holds a
    // reference while the menu is open, so the caller may release its own at once. False when
    // the frame is not open or the menu has no entries.
    bool popup(CFrame* frame, const CPoint& frameLocation, const PopupCallback& callback = {});
    // Pops up at this control's own position in its frame.
    bool popup();

    void setValue(float val) override;
    void draw(CDrawContext* pContext) override;
    void onMouseDownEvent(MouseDownEvent& event) override;
    void onKeyboardEvent(KeyboardEvent& event) override;
    CBaseObject* newCopy() const override { return new COptionMenu(*this); }

    // Stand-in: called by the frame when the popup ends; index -1 for a cancel.
    void popupClosed(int32_t index);

private:
    CMenuItemList* menuItems;
    int32_t lastResult = -1;
    PopupCallback popupCallback;
};

} // namespace VSTGUI
