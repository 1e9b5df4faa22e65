#pragma once
// The resources of the block interaction widgets, compiled in from resources/
// (made by resources/make_resources.py): the About box's side banner (bitmap
// 151) and emblem (bitmap 152), the bool generator button's two images (icons
// 162 and 163), and the About box's credits (155) and licence (156) texts,
// stored enciphered as "TQ_SCRAMBLED_TXT" resources.
#include <QImage>
#include <QString>

#include "common/text/string_table.h"

inline constexpr const char* kScrambledTextType = "TQ_SCRAMBLED_TXT";

// The module the resources are registered for (on first use).
tqc::ModuleHandle InteractionResourceModule();
// A picture of a type ("BITMAP", "ICON"); a null image when there is none.
QImage InteractionPicture(unsigned id, const char* type);
// The deciphered text resource; empty when there is none.
QString InteractionText(unsigned id);
