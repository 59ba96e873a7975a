#pragma once
// The hall speaks Simplified Chinese, and so do the toolkit's own texts: the standard dialogs'
// buttons, the web views' context menus and the web engine's error pages.

class CHallLanguage {
public:
    // Once, after the application object exists and before the first web view is made.
    static void Install();
};
