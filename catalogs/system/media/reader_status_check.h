#pragma once
// IMMReaderStatusCheck: the face of a media file reader block that tells
// whether its file is ready, that is whether no opening is under way.
namespace Qev {

class IMMReaderStatusCheck {
public:
    virtual bool IsFileReady() = 0;

protected:
    ~IMMReaderStatusCheck() = default;
};

}  // namespace Qev
