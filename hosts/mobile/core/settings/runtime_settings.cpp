#include "hosts/mobile/core/settings/runtime_settings.h"

#include "hosts/mobile/core/project/value_text.h"
#include "hosts/mobile/core/project/xml_files.h"

namespace Qev::mobile {

namespace {

constexpr const char* kDialogPosElement = "DialogPos";

std::unique_ptr<juce::XmlElement> readSettingsDocument(const juce::File& settingsFile)
{
    auto root = readXmlFile(settingsFile);
    if (root == nullptr || root->getTagName() != kSettingsRootName)
        return nullptr;
    return root;
}

juce::String passwordLabel(const juce::File& settingsFile)
{
    return "QevVelmar Runtime database password (" + settingsFile.getFullPathName() + ")";
}

bool writeSettingsDocument(const juce::XmlElement& root, const juce::File& settingsFile)
{
    // Whatever else stands under the file's name is left alone.
    if (settingsFile.exists() && !isRegularFile(settingsFile))
        return false;
    juce::XmlElement::TextFormat format;
    format.customEncoding = "UTF-8";
    format.lineWrapLength = 60;
    format.newLineChars = "\r\n";
    return root.writeTo(settingsFile, format);
}

}  // namespace

juce::File getSettingsFile(const juce::File& projectFile)
{
    return projectFile.getSiblingFile(projectFile.getFileNameWithoutExtension() + kSettingsFileExtension);
}

void loadSettings(RuntimeSettings& settings, const ProjectSettingsSource& project, SecretStore& secrets)
{
    settings.connectionParams = std::make_unique<ConnectionParams>();
    settings.connectionParams->host = project.connection.host;
    settings.connectionParams->port = project.connection.port;
    settings.connectionParams->sendChangeMessage();

    settings.dataLoggingParams = std::make_unique<DataLoggingParams>();
    settings.dataLoggingParams->copyFrom(project.dataLogging);
    settings.dataLoggingParams->sendChangeMessage();

    const auto settingsFile = getSettingsFile(project.projectFile);
    const auto root = readSettingsDocument(settingsFile);
    if (root == nullptr)
        return;

    if (project.saveDialogPos) {
        if (const auto* position = findChild(*root, kDialogPosElement)) {
            settings.dialogX = intFromText(position->getStringAttribute("x"));
            settings.dialogY = intFromText(position->getStringAttribute("y"));
        }
    }

    settings.connectionParams->readFromXml(*root);
    settings.dataLoggingParams->readFromXml(*root, settingsFile);

    // A password in the file is an older writer's; ours leave the attribute
    // empty and keep the password in the secret store.
    const auto* logging = findChild(*root, DataLoggingParams::kElementName);
    if (logging != nullptr && logging->getStringAttribute(DataLoggingParams::kPasswordAttribute).isNotEmpty())
        return;
    auto& password = settings.dataLoggingParams->log_database_password;
    password = project.dataLogging.log_database_password;
    const auto stored = secrets.lookup(databasePasswordEntry(settingsFile));
    if (stored.status == SecretStatus::Done)
        password = stored.secret;
}

bool saveSettings(const RuntimeSettings& settings, const ProjectSettingsSource& project, SecretStore& secrets,
                  Reporter& reporter)
{
    if (!settings.settingsChanged || settings.connectionParams == nullptr || settings.dataLoggingParams == nullptr)
        return false;

    const auto settingsFile = getSettingsFile(project.projectFile);
    juce::XmlElement root(kSettingsRootName);
    if (project.saveDialogPos) {
        auto* position = root.createNewChildElement(kDialogPosElement);
        writeAttribute(*position, "x", settings.dialogX);
        writeAttribute(*position, "y", settings.dialogY);
    }
    settings.connectionParams->writeToXml(root);
    settings.dataLoggingParams->writeToXml(root, settingsFile);
    secrets.store(databasePasswordEntry(settingsFile), passwordLabel(settingsFile),
                  settings.dataLoggingParams->log_database_password);

    if (writeSettingsDocument(root, settingsFile))
        return true;
    reporter.warn({kMessageBoxTitle,
                   "Unable to save the settings for the project : \"" +
                       project.projectFile.getFileNameWithoutExtension() + "\"",
                   {}});
    return false;
}

}  // namespace Qev::mobile
