<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>AccountMenu</name>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Friends</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Logout</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>BackPaths</name>
    <message>
        <source>Back</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Back to the page before (Esc)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>BadgeRow</name>
    <message>
        <source>INSTALLED</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>NOT INSTALLED</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Installed in the game&apos;s Setups folder. Tap to uninstall it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tap to install it into the game&apos;s Setups folder.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shared by
%1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CatalogueIcons</name>
    <message>
        <source>ANY CAR</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ANY TRACK</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CompareChooser</name>
    <message>
        <source>Compare with…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Other setups of the %1, to compare with &quot;%2&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Search by name, track or owner</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Track</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Owner</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Where</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Compare</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There are no other setups of this car to compare with.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No setup matches the search.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CompareSetupsView</name>
    <message>
        <source>— not in this setup</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Value</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the same in both</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>only in &quot;%1&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Setup file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Compare setups</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Only differences</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 compared with %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There are no setups to compare.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No differences: all %1 values are the same.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 of %2 values differs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 of %2 values differ</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Both setups hold the same values.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CreateAccountView</name>
    <message>
        <source>Login</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Back to the login form</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create Account</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>repeat password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Submit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Creating account…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The two passwords differ.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No answer came from the service, so no account was made. Try again in a moment.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ExamineSetupView</name>
    <message>
        <source>Shared by %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is no setup to show.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This file names no car, so it cannot be compared with other setups.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Compare with…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>See side by side what differs between this setup and another one of the same car.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FolderPicker</name>
    <message>
        <source>Assetto Corsa Competizione</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>User Directory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FormMessage</name>
    <message>
        <source>Form message</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FriendsHandler</name>
    <message>
        <source>You cannot request yourself.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You&apos;ve already requested this user.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You are not logged in, so no request was sent.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The request could not be sent. Please try again later.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FriendsWindow</name>
    <message>
        <source>The service did not take this change.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The service could not be reached. Please try again later.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The friends list could not be loaded.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Needs the online service, which cannot be reached now. Refresh tries again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unknown user (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No friends yet. Send a friend request with &quot;Add a friend&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add a friend</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Username</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send friend request</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change sharing options</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>0 borrowed setups</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>friend request sent</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Accept</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Decline</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>friend request declined</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>FRIENDS</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>GameMissingDialog</name>
    <message>
        <source>Assetto Corsa Competizione was not found</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Leave app</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Go to settings</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LapChart</name>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>best %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LapSummary</name>
    <message>
        <source>1 lap</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 laps</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 · best %2 (lap %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no lap data</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LoginView</name>
    <message>
        <source>Login</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Username</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Submit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create Account</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The account “%1” is ready. Log in with its password.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Work offline</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop waiting for the service and open the program without it. Refresh tries the service again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Logging in…</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MarketPlaceView</name>
    <message>
        <source>Marketplace</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Offline: the Marketplace could not be reached</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The Marketplace could not be loaded</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Press the refresh button at the top to try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You&apos;ve installed all available Setups for this filter (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Turn &quot;%1&quot; on to show already installed setups</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SHARED</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tap to choose who may borrow it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>EXAMINE</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tap to see every value of this setup.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MoTec</name>
    <message>
        <source>Sort by</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Date</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Best lap</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No MoTeC logs yet</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The logs the game writes into %1 show here as they appear.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No log has %1 timed laps</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The setting &quot;Fewest laps of a MoTeC log&quot; hides the shorter ones.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No MoTeC folder found</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tuneshelf looks for it beside the Setups folder, at %1. The game makes it when it writes its first MoTeC log: press refresh then. If the game keeps its folders elsewhere, set the Setup folder in the settings.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tuneshelf looks for it beside the game&apos;s Setups folder, which was not found. Set the Setup folder in the settings.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Done</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Uploaded with the setup it was driven with.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Associate &amp; Upload</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tap to choose the setup you drove with and upload this log.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MotecCard</name>
    <message>
        <source>Show the lap times</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MotecConfirmation</name>
    <message>
        <source>The log file could not be read; nothing was sent.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The upload failed: the service refused it (status %1).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The upload failed: the service could not be reached.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Confirm this combination of data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Setup</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Motec-data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Once you&apos;ve confirmed, your Motec-data will be uploaded. The Setup creator will be able to download it for up to 30 days.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>After this time, we do not guarantee the availability of the data on our servers.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Confirm and upload</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Upload not confirmed: the service does not list %1.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MotecSetupChoice</name>
    <message>
        <source>YOUR SETUP</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shared by</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tap to upload the log with this setup.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select the Setup you&apos;ve used during this session.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is no setup of the %1 at %2 in your library or on the marketplace.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MotecWarning</name>
    <message>
        <source>MoTeC Beta</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please be careful!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>On this tab you can share your MoTeC-data to the creators of shared setups. If you wrongly combine MoTeC-data and setups, the creator is unable to improve the setup based on your shared data.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Misusage can get you banned from this platform.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>I understand &amp; will use this with caution</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Leave this tab</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Motec_log</name>
    <message>
        <source>age unknown</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 day ago</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 days ago</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 hour ago</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 hours ago</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 minute ago</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 minutes ago</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MySetupView</name>
    <message>
        <source>SAVED</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saved online. Tap to take it offline: the online copy is removed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>LOCAL</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Only on this computer. Tap to save it online.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tap to choose who may borrow it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>UNAVAILABLE</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save it online to share it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Install Setup</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The dropped item</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not a file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is not a setup file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is already there; nothing was imported</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not import %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SettingsDialog</name>
    <message>
        <source>SETTINGS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SettingsHandler</name>
    <message>
        <source>Defaults to &apos;%1&apos;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Defaults to &apos;C:\Users\you\Documents\Assetto Corsa Competizione\Setups&apos;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 laps</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Setup folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your preferred car</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Setups for this car will be highlighted or filtered</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No car selected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Filter for preferred car</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Preset the preferred car as filter on every page</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Installed setups in marketplace</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show already installed setups in marketplace</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fewest laps of a MoTeC log</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MoTeC logs with fewer timed laps are not listed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Every log</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1 lap</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Language</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Takes effect when Tuneshelf starts the next time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>System</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SetupActions</name>
    <message>
        <source>Could not publish %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not take %1 offline</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Needs the online service, which cannot be reached now. Refresh tries again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Waiting for the service&apos;s lists: the ones shown are from when it could not be reached.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SetupCard</name>
    <message>
        <source>Examine</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SetupDiff</name>
    <message>
        <source>&quot;%1&quot; cannot be compared: it is not a setup file (its content is %2).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not a JSON object</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>These setups cannot be compared: they hold more than %1 values.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SetupImportDialog</name>
    <message>
        <source>Setup Import</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SetupListHeader</name>
    <message>
        <source>Shared</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Installed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Search</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tap to list only the setups of one car.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tap to list only the setups of one track.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tap to choose the order of the list: by name, installed ones last, or shared ones last.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sort by %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ANY CAR</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ANY TRACK</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SetupListPage</name>
    <message>
        <source>Clear search and filters</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Offline: as the service last sent it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Offline: the service could not be reached</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No setup matches these filters.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No setup matches %1 with these filters.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No setup matches %1.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SetupListing</name>
    <message>
        <source>This setup is empty: there are no values to show.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This setup is too big to show: it is larger than the %1 MB a setup file can be.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This setup is nested too deeply to show: its values go more than %1 levels deep.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This setup is too big to show.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This file is not a setup: its content is not JSON, so there are no values to show.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This file is not a setup: its content is not a JSON object, so there are no values to show.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This file holds no setup values: it has no &quot;basicSetup&quot; and no &quot;advancedSetup&quot; groups.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This file has no &quot;%1&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; holds no groups of values: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No groups.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No values.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Basic setup</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Advanced setup</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 more entries are not shown.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SetupShareWindow</name>
    <message>
        <source>%1 - Sharing options</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Who should this setup be shared with?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nobody</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Friends</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Everyone</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Once someone has installed your setup, it will not be uninstalled until they do so.
Disabling sharing will have no effect on their copy of the setup.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Offline: the logs sent with this setup could not be loaded.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shared Motec-logs (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No MoTeC logs yet. When a driver uploads a log driven with this setup, it shows here for 30 days.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Asking the service for the logs sent with this setup...</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SetupsFolderCount</name>
    <message>
        <source>no car folders here — the Setups folder holds one folder per car</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 car folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 car folders</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 setup</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 setups</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1, %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SharedLogModel</name>
    <message>
        <source>Uploaded by: %1; Uploaded %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TitleGeneral</name>
    <message>
        <source>My Setups</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Marketplace</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MoTeC (beta)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The service cannot be reached. Refresh tries again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Offline</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The lists shown are from when the service could not be reached. Refresh loads them again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Account</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>UndoSnackBar</name>
    <message>
        <source>Could not put %1 back</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Undo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not uninstall %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 uninstalled</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not install %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 installed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>in the trash</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>in the folder &quot;Uninstalled setups&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 installed, your earlier %1 is %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>VersionNoticeDialog</name>
    <message>
        <source>This version is outdated</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is an update Available</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This Version is not usable anymore. Please update to a newer version.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This Version is usable until %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Update Now!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exit the Application</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>I&apos;ll update another time</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
