#pragma once
// Test helpers that change process state for the life of an object and put
// back what was there before: an environment variable, the current
// directory, a temporary folder.

#include <cstdlib>
#include <optional>
#include <string>

#include <boost/filesystem/operations.hpp>

namespace fixture {

// Sets an environment variable (nullopt: unsets it).
class ScopedVariable {
public:
    ScopedVariable(std::string name, const std::optional<std::string>& value) : name_(std::move(name))
    {
        if (const char* previous = std::getenv(name_.c_str()))
            previous_ = previous;
        Set(value);
    }
    ~ScopedVariable() { Set(previous_); }

    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

    // The variable's value now; nullopt while it is unset.
    std::optional<std::string> Value() const
    {
        const char* value = std::getenv(name_.c_str());
        return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
    }

private:
    void Set(const std::optional<std::string>& value) const
    {
        if (value)
            setenv(name_.c_str(), value->c_str(), 1);
        else
            unsetenv(name_.c_str());
    }

    std::string name_;
    std::optional<std::string> previous_;
};

// Changes the current directory.
class ScopedCurrentDirectory {
public:
    explicit ScopedCurrentDirectory(const boost::filesystem::path& folder)
        : previous_(boost::filesystem::current_path())
    {
        boost::filesystem::current_path(folder);
    }
    ~ScopedCurrentDirectory() { boost::filesystem::current_path(previous_); }

    ScopedCurrentDirectory(const ScopedCurrentDirectory&) = delete;
    ScopedCurrentDirectory& operator=(const ScopedCurrentDirectory&) = delete;

private:
    boost::filesystem::path previous_;
};

// A new empty folder under the temporary folder, removed with its contents.
class ScopedFolder {
public:
    ScopedFolder()
        : path_(boost::filesystem::canonical(boost::filesystem::temp_directory_path())
                / boost::filesystem::unique_path("qev-system-%%%%-%%%%-%%%%"))
    {
        boost::filesystem::create_directory(path_);
    }
    ~ScopedFolder()
    {
        boost::system::error_code ignored;
        boost::filesystem::remove_all(path_, ignored);
    }

    ScopedFolder(const ScopedFolder&) = delete;
    ScopedFolder& operator=(const ScopedFolder&) = delete;

    const boost::filesystem::path& path() const { return path_; }

private:
    boost::filesystem::path path_;
};

} // namespace fixture
