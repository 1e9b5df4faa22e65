#pragma once
// The version of a plug-in of the catalog: major, minor, revision.

namespace KRLibs {

class IKRPluginVersion {
public:
    virtual int GetMajor() const = 0;
    virtual int GetMinor() const = 0;
    virtual int GetRevision() const = 0;

protected:
    ~IKRPluginVersion() = default;
};

class CKRPluginVersionImpl final : public IKRPluginVersion {
public:
    constexpr CKRPluginVersionImpl(int major, int minor, int revision)
        : m_major(major), m_minor(minor), m_revision(revision)
    {
    }
    int GetMajor() const override { return m_major; }
    int GetMinor() const override { return m_minor; }
    int GetRevision() const override { return m_revision; }

private:
    int m_major;
    int m_minor;
    int m_revision;
};

// The catalog's two version objects, made at its load and kept for the
// whole load, one in each of the library's units that add the catalog's own
// code to the lab library (the peaks finder, the trajectory containers):
// both 1, 0, 0.
const IKRPluginVersion& PeaksLibraryVersion();
const IKRPluginVersion& TrajectoryLibraryVersion();

}  // namespace KRLibs
