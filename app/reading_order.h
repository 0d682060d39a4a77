// Orders names as a person reads them in the user's language: letters case aside, numbers by
// value ("Disc 2" before "Disc 10"), accents next to their letter; names that read alike by their
// bytes. The language's collator decides, through one sort key per name.
#pragma once

#include <QCollator>
#include <QLocale>
#include <cstdint>
#include <vector>

#include "naming/name_list.h"

class ReadingOrder {
public:
    explicit ReadingOrder(const QLocale& locale);

    // The indices of `names`, in reading order.
    std::vector<std::uint32_t> Of(const kestrava::NameList& names) const;

private:
    QCollator collator_;
};
