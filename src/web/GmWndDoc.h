#pragma once
// The game window's document. The game page lives in the view; the document
// holds nothing and is never saved.
class CGmWndDoc {
public:
    bool OnNewDocument() { return true; }
};
