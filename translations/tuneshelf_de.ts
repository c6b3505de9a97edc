<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>AccountMenu</name>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Friends</source>
        <translation>Freunde</translation>
    </message>
    <message>
        <source>Logout</source>
        <translation>Abmelden</translation>
    </message>
</context>
<context>
    <name>BackPaths</name>
    <message>
        <source>Back</source>
        <translation>Zurück</translation>
    </message>
    <message>
        <source>Back to the page before (Esc)</source>
        <translation>Zurück zur vorigen Seite (Esc)</translation>
    </message>
</context>
<context>
    <name>BadgeRow</name>
    <message>
        <source>INSTALLED</source>
        <translation>INSTALLIERT</translation>
    </message>
    <message>
        <source>NOT INSTALLED</source>
        <translation>NICHT INSTALLIERT</translation>
    </message>
    <message>
        <source>Installed in the game&apos;s Setups folder. Tap to uninstall it.</source>
        <translation>Im Setups-Ordner des Spiels installiert. Tippen, um es zu deinstallieren.</translation>
    </message>
    <message>
        <source>Tap to install it into the game&apos;s Setups folder.</source>
        <translation>Tippen, um es in den Setups-Ordner des Spiels zu installieren.</translation>
    </message>
    <message>
        <source>Shared by
%1</source>
        <translation>Geteilt von
%1</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>unbekannt</translation>
    </message>
</context>
<context>
    <name>CatalogueIcons</name>
    <message>
        <source>ANY CAR</source>
        <translation>JEDES AUTO</translation>
    </message>
    <message>
        <source>ANY TRACK</source>
        <translation>JEDE STRECKE</translation>
    </message>
</context>
<context>
    <name>CompareChooser</name>
    <message>
        <source>Compare with…</source>
        <translation>Vergleichen mit…</translation>
    </message>
    <message>
        <source>Other setups of the %1, to compare with &quot;%2&quot;.</source>
        <translation>Andere Setups für den %1 zum Vergleich mit „%2“.</translation>
    </message>
    <message>
        <source>Search by name, track or owner</source>
        <translation>Nach Name, Strecke oder Besitzer suchen</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Track</source>
        <translation>Strecke</translation>
    </message>
    <message>
        <source>Owner</source>
        <translation>Besitzer</translation>
    </message>
    <message>
        <source>Where</source>
        <translation>Ort</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Compare</source>
        <translation>Vergleichen</translation>
    </message>
    <message>
        <source>There are no other setups of this car to compare with.</source>
        <translation>Es gibt keine anderen Setups dieses Autos zum Vergleichen.</translation>
    </message>
    <message>
        <source>No setup matches the search.</source>
        <translation>Kein Setup passt zur Suche.</translation>
    </message>
    <message>
        <source>you</source>
        <translation>du</translation>
    </message>
    <message>
        <source>local</source>
        <translation>lokal</translation>
    </message>
    <message>
        <source>cloud</source>
        <translation>Cloud</translation>
    </message>
    <message>
        <source>marketplace</source>
        <translation>Marktplatz</translation>
    </message>
</context>
<context>
    <name>CompareSetupsView</name>
    <message>
        <source>— not in this setup</source>
        <translation>— nicht in diesem Setup</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Wert</translation>
    </message>
    <message>
        <source>the same in both</source>
        <translation>in beiden gleich</translation>
    </message>
    <message>
        <source>only in &quot;%1&quot;</source>
        <translation>nur in „%1“</translation>
    </message>
    <message>
        <source>Setup file</source>
        <translation>Setup-Datei</translation>
    </message>
    <message>
        <source>Compare setups</source>
        <translation>Setups vergleichen</translation>
    </message>
    <message>
        <source>Only differences</source>
        <translation>Nur Unterschiede</translation>
    </message>
    <message>
        <source>%1 compared with %2</source>
        <translation>%1 verglichen mit %2</translation>
    </message>
    <message>
        <source>There are no setups to compare.</source>
        <translation>Es gibt keine Setups zum Vergleichen.</translation>
    </message>
    <message>
        <source>No differences: all %1 values are the same.</source>
        <translation>Keine Unterschiede: alle %1 Werte sind gleich.</translation>
    </message>
    <message>
        <source>%1 of %2 values differs</source>
        <translation>%1 von %2 Werten unterscheidet sich</translation>
    </message>
    <message>
        <source>%1 of %2 values differ</source>
        <translation>%1 von %2 Werten unterscheiden sich</translation>
    </message>
    <message>
        <source>Both setups hold the same values.</source>
        <translation>Beide Setups enthalten dieselben Werte.</translation>
    </message>
    <message>
        <source>differs</source>
        <translation>unterschiedlich</translation>
    </message>
</context>
<context>
    <name>CreateAccountView</name>
    <message>
        <source>Login</source>
        <translation>Anmelden</translation>
    </message>
    <message>
        <source>Back to the login form</source>
        <translation>Zurück zur Anmeldung</translation>
    </message>
    <message>
        <source>Create Account</source>
        <translation>Konto erstellen</translation>
    </message>
    <message>
        <source>repeat password</source>
        <translation>Passwort wiederholen</translation>
    </message>
    <message>
        <source>Submit</source>
        <translation>Absenden</translation>
    </message>
    <message>
        <source>Creating account…</source>
        <translation>Konto wird erstellt…</translation>
    </message>
    <message>
        <source>The two passwords differ.</source>
        <translation>Die beiden Passwörter stimmen nicht überein.</translation>
    </message>
    <message>
        <source>No answer came from the service, so no account was made. Try again in a moment.</source>
        <translation>Der Dienst hat nicht geantwortet, daher wurde kein Konto erstellt. Versuche es gleich noch einmal.</translation>
    </message>
    <message>
        <source>username</source>
        <translation>Benutzername</translation>
    </message>
    <message>
        <source>password</source>
        <translation>Passwort</translation>
    </message>
</context>
<context>
    <name>ExamineSetupView</name>
    <message>
        <source>Shared by %1</source>
        <translation>Geteilt von %1</translation>
    </message>
    <message>
        <source>There is no setup to show.</source>
        <translation>Es gibt kein Setup zum Anzeigen.</translation>
    </message>
    <message>
        <source>This file names no car, so it cannot be compared with other setups.</source>
        <translation>Diese Datei nennt kein Auto und kann daher nicht mit anderen Setups verglichen werden.</translation>
    </message>
    <message>
        <source>Compare with…</source>
        <translation>Vergleichen mit…</translation>
    </message>
    <message>
        <source>See side by side what differs between this setup and another one of the same car.</source>
        <translation>Zeigt nebeneinander, was sich zwischen diesem Setup und einem anderen desselben Autos unterscheidet.</translation>
    </message>
</context>
<context>
    <name>FolderPicker</name>
    <message>
        <source>Assetto Corsa Competizione</source>
        <translation>Assetto Corsa Competizione</translation>
    </message>
    <message>
        <source>User Directory</source>
        <translation>Benutzerordner</translation>
    </message>
    <message>
        <source>Select folder</source>
        <translation>Ordner auswählen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Select</source>
        <translation>Auswählen</translation>
    </message>
</context>
<context>
    <name>FormMessage</name>
    <message>
        <source>Form message</source>
        <translation>Formularmeldung</translation>
    </message>
</context>
<context>
    <name>FriendsHandler</name>
    <message>
        <source>You cannot request yourself.</source>
        <translation>Du kannst dir nicht selbst eine Anfrage senden.</translation>
    </message>
    <message>
        <source>You&apos;ve already requested this user.</source>
        <translation>Du hast diesem Benutzer bereits eine Anfrage gesendet.</translation>
    </message>
    <message>
        <source>You are not logged in, so no request was sent.</source>
        <translation>Du bist nicht angemeldet, daher wurde keine Anfrage gesendet.</translation>
    </message>
    <message>
        <source>The request could not be sent. Please try again later.</source>
        <translation>Die Anfrage konnte nicht gesendet werden. Bitte versuche es später noch einmal.</translation>
    </message>
</context>
<context>
    <name>FriendsWindow</name>
    <message>
        <source>The service did not take this change.</source>
        <translation>Der Dienst hat diese Änderung nicht übernommen.</translation>
    </message>
    <message>
        <source>The service could not be reached. Please try again later.</source>
        <translation>Der Dienst ist nicht erreichbar. Bitte versuche es später noch einmal.</translation>
    </message>
    <message>
        <source>The friends list could not be loaded.</source>
        <translation>Die Freundesliste konnte nicht geladen werden.</translation>
    </message>
    <message>
        <source>Needs the online service, which cannot be reached now. Refresh tries again.</source>
        <translation>Braucht den Online-Dienst, der gerade nicht erreichbar ist. „Aktualisieren“ versucht es erneut.</translation>
    </message>
    <message>
        <source>unknown user (%1)</source>
        <translation>unbekannter Benutzer (%1)</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>No friends yet. Send a friend request with &quot;Add a friend&quot;.</source>
        <translation>Noch keine Freunde. Sende eine Freundschaftsanfrage mit „Freund hinzufügen“.</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Aktualisieren</translation>
    </message>
    <message>
        <source>Add a friend</source>
        <translation>Freund hinzufügen</translation>
    </message>
    <message>
        <source>Username</source>
        <translation>Benutzername</translation>
    </message>
    <message>
        <source>Send friend request</source>
        <translation>Freundschaftsanfrage senden</translation>
    </message>
    <message>
        <source>Change sharing options</source>
        <translation>Freigabe ändern</translation>
    </message>
    <message>
        <source>0 borrowed setups</source>
        <translation>0 geliehene Setups</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>friend request sent</source>
        <translation>Freundschaftsanfrage gesendet</translation>
    </message>
    <message>
        <source>Accept</source>
        <translation>Annehmen</translation>
    </message>
    <message>
        <source>Decline</source>
        <translation>Ablehnen</translation>
    </message>
    <message>
        <source>friend request declined</source>
        <translation>Freundschaftsanfrage abgelehnt</translation>
    </message>
    <message>
        <source>FRIENDS</source>
        <translation>FREUNDE</translation>
    </message>
</context>
<context>
    <name>GameMissingDialog</name>
    <message>
        <source>Assetto Corsa Competizione was not found</source>
        <translation>Assetto Corsa Competizione wurde nicht gefunden</translation>
    </message>
    <message>
        <source>Leave app</source>
        <translation>Programm beenden</translation>
    </message>
    <message>
        <source>Go to settings</source>
        <translation>Zu den Einstellungen</translation>
    </message>
</context>
<context>
    <name>LapChart</name>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>best %1</source>
        <translation>beste %1</translation>
    </message>
</context>
<context>
    <name>LapSummary</name>
    <message>
        <source>1 lap</source>
        <translation>1 Runde</translation>
    </message>
    <message>
        <source>%1 laps</source>
        <translation>%1 Runden</translation>
    </message>
    <message>
        <source>%1 · best %2 (lap %3)</source>
        <translation>%1 · beste %2 (Runde %3)</translation>
    </message>
    <message>
        <source>no lap data</source>
        <translation>keine Rundendaten</translation>
    </message>
</context>
<context>
    <name>LoginView</name>
    <message>
        <source>Login</source>
        <translation>Anmelden</translation>
    </message>
    <message>
        <source>Username</source>
        <translation>Benutzername</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Passwort</translation>
    </message>
    <message>
        <source>Submit</source>
        <translation>Absenden</translation>
    </message>
    <message>
        <source>Create Account</source>
        <translation>Konto erstellen</translation>
    </message>
    <message>
        <source>The account “%1” is ready. Log in with its password.</source>
        <translation>Das Konto „%1“ ist angelegt. Melde dich mit seinem Passwort an.</translation>
    </message>
    <message>
        <source>Work offline</source>
        <translation>Offline arbeiten</translation>
    </message>
    <message>
        <source>Stop waiting for the service and open the program without it. Refresh tries the service again.</source>
        <translation>Nicht länger auf den Dienst warten und das Programm ohne ihn öffnen. „Aktualisieren“ versucht es erneut.</translation>
    </message>
    <message>
        <source>Logging in…</source>
        <translation>Anmeldung läuft…</translation>
    </message>
</context>
<context>
    <name>MarketPlaceView</name>
    <message>
        <source>Marketplace</source>
        <translation>Marktplatz</translation>
    </message>
    <message>
        <source>Open Settings</source>
        <translation>Einstellungen öffnen</translation>
    </message>
    <message>
        <source>Offline: the Marketplace could not be reached</source>
        <translation>Offline: Der Marktplatz ist nicht erreichbar</translation>
    </message>
    <message>
        <source>The Marketplace could not be loaded</source>
        <translation>Der Marktplatz konnte nicht geladen werden</translation>
    </message>
    <message>
        <source>Press the refresh button at the top to try again.</source>
        <translation>Drücke oben auf „Aktualisieren“, um es erneut zu versuchen.</translation>
    </message>
    <message>
        <source>You&apos;ve installed all available Setups for this filter (%1)</source>
        <translation>Du hast alle verfügbaren Setups für diesen Filter installiert (%1)</translation>
    </message>
    <message>
        <source>Turn &quot;%1&quot; on to show already installed setups</source>
        <translation>Schalte „%1“ ein, um bereits installierte Setups anzuzeigen</translation>
    </message>
    <message>
        <source>SHARED</source>
        <translation>GETEILT</translation>
    </message>
    <message>
        <source>Tap to choose who may borrow it.</source>
        <translation>Tippen, um festzulegen, wer es leihen darf.</translation>
    </message>
    <message>
        <source>EXAMINE</source>
        <translation>ANSEHEN</translation>
    </message>
    <message>
        <source>Tap to see every value of this setup.</source>
        <translation>Tippen, um alle Werte dieses Setups zu sehen.</translation>
    </message>
</context>
<context>
    <name>MoTec</name>
    <message>
        <source>Sort by</source>
        <translation>Sortieren nach</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Datum</translation>
    </message>
    <message>
        <source>Best lap</source>
        <translation>Beste Runde</translation>
    </message>
    <message>
        <source>Open Settings</source>
        <translation>Einstellungen öffnen</translation>
    </message>
    <message>
        <source>No MoTeC logs yet</source>
        <translation>Noch keine MoTeC-Logs</translation>
    </message>
    <message>
        <source>The logs the game writes into %1 show here as they appear.</source>
        <translation>Die Logs, die das Spiel in %1 schreibt, erscheinen hier, sobald sie entstehen.</translation>
    </message>
    <message>
        <source>No log has %1 timed laps</source>
        <translation>Kein Log hat %1 gezeitete Runden</translation>
    </message>
    <message>
        <source>The setting &quot;Fewest laps of a MoTeC log&quot; hides the shorter ones.</source>
        <translation>Die Einstellung „Mindestrunden eines MoTeC-Logs“ blendet die kürzeren aus.</translation>
    </message>
    <message>
        <source>No MoTeC folder found</source>
        <translation>Kein MoTeC-Ordner gefunden</translation>
    </message>
    <message>
        <source>Tuneshelf looks for it beside the Setups folder, at %1. The game makes it when it writes its first MoTeC log: press refresh then. If the game keeps its folders elsewhere, set the Setup folder in the settings.</source>
        <translation>Tuneshelf sucht ihn neben dem Setups-Ordner, unter %1. Das Spiel legt ihn an, wenn es sein erstes MoTeC-Log schreibt: Drücke dann auf „Aktualisieren“. Liegen die Ordner des Spiels woanders, lege den Setup-Ordner in den Einstellungen fest.</translation>
    </message>
    <message>
        <source>Tuneshelf looks for it beside the game&apos;s Setups folder, which was not found. Set the Setup folder in the settings.</source>
        <translation>Tuneshelf sucht ihn neben dem Setups-Ordner des Spiels, der nicht gefunden wurde. Lege den Setup-Ordner in den Einstellungen fest.</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Erledigt</translation>
    </message>
    <message>
        <source>Uploaded with the setup it was driven with.</source>
        <translation>Mit dem Setup hochgeladen, mit dem es gefahren wurde.</translation>
    </message>
    <message>
        <source>Associate &amp; Upload</source>
        <translation>Zuordnen &amp; hochladen</translation>
    </message>
    <message>
        <source>Tap to choose the setup you drove with and upload this log.</source>
        <translation>Tippen, um das gefahrene Setup zu wählen und dieses Log hochzuladen.</translation>
    </message>
</context>
<context>
    <name>MotecCard</name>
    <message>
        <source>Show the lap times</source>
        <translation>Rundenzeiten anzeigen</translation>
    </message>
</context>
<context>
    <name>MotecConfirmation</name>
    <message>
        <source>The log file could not be read; nothing was sent.</source>
        <translation>Die Log-Datei konnte nicht gelesen werden; es wurde nichts gesendet.</translation>
    </message>
    <message>
        <source>The upload failed: the service refused it (status %1).</source>
        <translation>Das Hochladen ist fehlgeschlagen: Der Dienst hat es abgelehnt (Status %1).</translation>
    </message>
    <message>
        <source>The upload failed: the service could not be reached.</source>
        <translation>Das Hochladen ist fehlgeschlagen: Der Dienst ist nicht erreichbar.</translation>
    </message>
    <message>
        <source>Confirm this combination of data</source>
        <translation>Diese Kombination der Daten bestätigen</translation>
    </message>
    <message>
        <source>Setup</source>
        <translation>Setup</translation>
    </message>
    <message>
        <source>Motec-data</source>
        <translation>MoTeC-Daten</translation>
    </message>
    <message>
        <source>Once you&apos;ve confirmed, your Motec-data will be uploaded. The Setup creator will be able to download it for up to 30 days.</source>
        <translation>Sobald du bestätigst, werden deine MoTeC-Daten hochgeladen. Der Ersteller des Setups kann sie bis zu 30 Tage lang herunterladen.</translation>
    </message>
    <message>
        <source>After this time, we do not guarantee the availability of the data on our servers.</source>
        <translation>Danach garantieren wir nicht, dass die Daten auf unseren Servern verfügbar bleiben.</translation>
    </message>
    <message>
        <source>Confirm and upload</source>
        <translation>Bestätigen und hochladen</translation>
    </message>
    <message>
        <source>Upload not confirmed: the service does not list %1.</source>
        <translation>Hochladen nicht bestätigt: Der Dienst führt %1 nicht.</translation>
    </message>
</context>
<context>
    <name>MotecSetupChoice</name>
    <message>
        <source>YOUR SETUP</source>
        <translation>DEIN SETUP</translation>
    </message>
    <message>
        <source>Shared by</source>
        <translation>Geteilt von</translation>
    </message>
    <message>
        <source>Select</source>
        <translation>Auswählen</translation>
    </message>
    <message>
        <source>Tap to upload the log with this setup.</source>
        <translation>Tippen, um das Log mit diesem Setup hochzuladen.</translation>
    </message>
    <message>
        <source>Select the Setup you&apos;ve used during this session.</source>
        <translation>Wähle das Setup, das du in dieser Session gefahren bist.</translation>
    </message>
    <message>
        <source>There is no setup of the %1 at %2 in your library or on the marketplace.</source>
        <translation>Es gibt kein Setup für den %1 auf %2 in deiner Sammlung oder auf dem Marktplatz.</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>unbekannt</translation>
    </message>
</context>
<context>
    <name>MotecWarning</name>
    <message>
        <source>MoTeC Beta</source>
        <translation>MoTeC Beta</translation>
    </message>
    <message>
        <source>Please be careful!</source>
        <translation>Bitte sei vorsichtig!</translation>
    </message>
    <message>
        <source>On this tab you can share your MoTeC-data to the creators of shared setups. If you wrongly combine MoTeC-data and setups, the creator is unable to improve the setup based on your shared data.</source>
        <translation>Auf diesem Tab kannst du deine MoTeC-Daten mit den Erstellern geteilter Setups teilen. Kombinierst du MoTeC-Daten und Setups falsch, kann der Ersteller das Setup anhand deiner Daten nicht verbessern.</translation>
    </message>
    <message>
        <source>Misusage can get you banned from this platform.</source>
        <translation>Missbrauch kann zur Sperrung auf dieser Plattform führen.</translation>
    </message>
    <message>
        <source>I understand &amp; will use this with caution</source>
        <translation>Ich habe verstanden &amp; nutze es mit Bedacht</translation>
    </message>
    <message>
        <source>Leave this tab</source>
        <translation>Diesen Tab verlassen</translation>
    </message>
</context>
<context>
    <name>Motec_log</name>
    <message>
        <source>age unknown</source>
        <translation>Alter unbekannt</translation>
    </message>
    <message>
        <source>%1 day ago</source>
        <translation>vor %1 Tag</translation>
    </message>
    <message>
        <source>%1 days ago</source>
        <translation>vor %1 Tagen</translation>
    </message>
    <message>
        <source>%1 hour ago</source>
        <translation>vor %1 Stunde</translation>
    </message>
    <message>
        <source>%1 hours ago</source>
        <translation>vor %1 Stunden</translation>
    </message>
    <message>
        <source>%1 minute ago</source>
        <translation>vor %1 Minute</translation>
    </message>
    <message>
        <source>%1 minutes ago</source>
        <translation>vor %1 Minuten</translation>
    </message>
</context>
<context>
    <name>MySetupView</name>
    <message>
        <source>SAVED</source>
        <translation>GESPEICHERT</translation>
    </message>
    <message>
        <source>Saved online. Tap to take it offline: the online copy is removed.</source>
        <translation>Online gespeichert. Tippen, um es offline zu nehmen: Die Online-Kopie wird entfernt.</translation>
    </message>
    <message>
        <source>LOCAL</source>
        <translation>LOKAL</translation>
    </message>
    <message>
        <source>Only on this computer. Tap to save it online.</source>
        <translation>Nur auf diesem Computer. Tippen, um es online zu speichern.</translation>
    </message>
    <message>
        <source>Tap to choose who may borrow it.</source>
        <translation>Tippen, um festzulegen, wer es leihen darf.</translation>
    </message>
    <message>
        <source>UNAVAILABLE</source>
        <translation>NICHT VERFÜGBAR</translation>
    </message>
    <message>
        <source>Save it online to share it.</source>
        <translation>Speichere es online, um es zu teilen.</translation>
    </message>
    <message>
        <source>Install Setup</source>
        <translation>Setup installieren</translation>
    </message>
    <message>
        <source>The dropped item</source>
        <translation>Das abgelegte Element</translation>
    </message>
    <message>
        <source>not a file</source>
        <translation>keine Datei</translation>
    </message>
    <message>
        <source>%1 is not a setup file</source>
        <translation>%1 ist keine Setup-Datei</translation>
    </message>
    <message>
        <source>%1 is already there; nothing was imported</source>
        <translation>%1 ist bereits vorhanden; nichts wurde importiert</translation>
    </message>
    <message>
        <source>Could not import %1</source>
        <translation>%1 konnte nicht importiert werden</translation>
    </message>
</context>
<context>
    <name>Navigator</name>
    <message>
        <source>refreshing...</source>
        <translation>wird aktualisiert …</translation>
    </message>
</context>
<context>
    <name>SettingsDialog</name>
    <message>
        <source>SETTINGS</source>
        <translation>EINSTELLUNGEN</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
</context>
<context>
    <name>SettingsHandler</name>
    <message>
        <source>Defaults to &apos;%1&apos;</source>
        <translation>Standard: &apos;%1&apos;</translation>
    </message>
    <message>
        <source>Defaults to &apos;C:\Users\you\Documents\Assetto Corsa Competizione\Setups&apos;</source>
        <translation>Standard: &apos;C:\Users\du\Documents\Assetto Corsa Competizione\Setups&apos;</translation>
    </message>
    <message>
        <source>%1 laps</source>
        <translation>%1 Runden</translation>
    </message>
    <message>
        <source>Setup folder</source>
        <translation>Setup-Ordner</translation>
    </message>
    <message>
        <source>Your preferred car</source>
        <translation>Dein bevorzugtes Auto</translation>
    </message>
    <message>
        <source>Setups for this car will be highlighted or filtered</source>
        <translation>Setups für dieses Auto werden hervorgehoben oder gefiltert</translation>
    </message>
    <message>
        <source>No car selected</source>
        <translation>Kein Auto ausgewählt</translation>
    </message>
    <message>
        <source>Filter for preferred car</source>
        <translation>Nach bevorzugtem Auto filtern</translation>
    </message>
    <message>
        <source>Preset the preferred car as filter on every page</source>
        <translation>Das bevorzugte Auto auf jeder Seite als Filter voreinstellen</translation>
    </message>
    <message>
        <source>Installed setups in marketplace</source>
        <translation>Installierte Setups im Marktplatz</translation>
    </message>
    <message>
        <source>Show already installed setups in marketplace</source>
        <translation>Bereits installierte Setups im Marktplatz anzeigen</translation>
    </message>
    <message>
        <source>Fewest laps of a MoTeC log</source>
        <translation>Mindestrunden eines MoTeC-Logs</translation>
    </message>
    <message>
        <source>MoTeC logs with fewer timed laps are not listed</source>
        <translation>MoTeC-Logs mit weniger gezeiteten Runden werden nicht aufgeführt</translation>
    </message>
    <message>
        <source>Every log</source>
        <translation>Jedes Log</translation>
    </message>
    <message>
        <source>1 lap</source>
        <translation>1 Runde</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Sprache</translation>
    </message>
    <message>
        <source>Takes effect when Tuneshelf starts the next time</source>
        <translation>Gilt ab dem nächsten Start von Tuneshelf</translation>
    </message>
    <message>
        <source>System</source>
        <translation>System</translation>
    </message>
</context>
<context>
    <name>SetupActions</name>
    <message>
        <source>Could not publish %1</source>
        <translation>%1 konnte nicht veröffentlicht werden</translation>
    </message>
    <message>
        <source>Could not take %1 offline</source>
        <translation>%1 konnte nicht offline genommen werden</translation>
    </message>
    <message>
        <source>Needs the online service, which cannot be reached now. Refresh tries again.</source>
        <translation>Braucht den Online-Dienst, der gerade nicht erreichbar ist. „Aktualisieren“ versucht es erneut.</translation>
    </message>
    <message>
        <source>Waiting for the service&apos;s lists: the ones shown are from when it could not be reached.</source>
        <translation>Warte auf die Listen des Dienstes: Die angezeigten stammen aus der Zeit, als er nicht erreichbar war.</translation>
    </message>
</context>
<context>
    <name>SetupCard</name>
    <message>
        <source>Examine</source>
        <translation>Ansehen</translation>
    </message>
</context>
<context>
    <name>SetupDiff</name>
    <message>
        <source>&quot;%1&quot; cannot be compared: it is not a setup file (its content is %2).</source>
        <translation>„%1“ kann nicht verglichen werden: Es ist keine Setup-Datei (ihr Inhalt ist %2).</translation>
    </message>
    <message>
        <source>not a JSON object</source>
        <translation>kein JSON-Objekt</translation>
    </message>
    <message>
        <source>These setups cannot be compared: they hold more than %1 values.</source>
        <translation>Diese Setups können nicht verglichen werden: Sie enthalten mehr als %1 Werte.</translation>
    </message>
</context>
<context>
    <name>SetupImportDialog</name>
    <message>
        <source>Setup Import</source>
        <translation>Setup-Import</translation>
    </message>
</context>
<context>
    <name>SetupListHeader</name>
    <message>
        <source>Shared</source>
        <translation>Geteilt</translation>
    </message>
    <message>
        <source>Installed</source>
        <translation>Installiert</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Suchen</translation>
    </message>
    <message>
        <source>Tap to list only the setups of one car.</source>
        <translation>Tippen, um nur die Setups eines Autos aufzulisten.</translation>
    </message>
    <message>
        <source>Tap to list only the setups of one track.</source>
        <translation>Tippen, um nur die Setups einer Strecke aufzulisten.</translation>
    </message>
    <message>
        <source>Tap to choose the order of the list: by name, installed ones last, or shared ones last.</source>
        <translation>Tippen, um die Reihenfolge zu wählen: nach Name, installierte zuletzt oder geteilte zuletzt.</translation>
    </message>
    <message>
        <source>Sort by %1</source>
        <translation>Sortieren nach %1</translation>
    </message>
    <message>
        <source>ANY CAR</source>
        <translation>JEDES AUTO</translation>
    </message>
    <message>
        <source>ANY TRACK</source>
        <translation>JEDE STRECKE</translation>
    </message>
</context>
<context>
    <name>SetupListPage</name>
    <message>
        <source>Clear search and filters</source>
        <translation>Suche und Filter zurücksetzen</translation>
    </message>
    <message>
        <source>Offline: as the service last sent it</source>
        <translation>Offline: Stand der letzten Antwort des Dienstes</translation>
    </message>
    <message>
        <source>Offline: the service could not be reached</source>
        <translation>Offline: Der Dienst ist nicht erreichbar</translation>
    </message>
    <message>
        <source>No setup matches these filters.</source>
        <translation>Kein Setup passt zu diesen Filtern.</translation>
    </message>
    <message>
        <source>No setup matches %1 with these filters.</source>
        <translation>Kein Setup passt zu %1 mit diesen Filtern.</translation>
    </message>
    <message>
        <source>No setup matches %1.</source>
        <translation>Kein Setup passt zu %1.</translation>
    </message>
</context>
<context>
    <name>SetupListing</name>
    <message>
        <source>This setup is empty: there are no values to show.</source>
        <translation>Dieses Setup ist leer: Es gibt keine Werte zum Anzeigen.</translation>
    </message>
    <message>
        <source>This setup is too big to show: it is larger than the %1 MB a setup file can be.</source>
        <translation>Dieses Setup ist zu groß zum Anzeigen: Es ist größer als die %1 MB, die eine Setup-Datei haben kann.</translation>
    </message>
    <message>
        <source>This setup is nested too deeply to show: its values go more than %1 levels deep.</source>
        <translation>Dieses Setup ist zu tief verschachtelt zum Anzeigen: Seine Werte reichen tiefer als %1 Ebenen.</translation>
    </message>
    <message>
        <source>This setup is too big to show.</source>
        <translation>Dieses Setup ist zu groß zum Anzeigen.</translation>
    </message>
    <message>
        <source>This file is not a setup: its content is not JSON, so there are no values to show.</source>
        <translation>Diese Datei ist kein Setup: Ihr Inhalt ist kein JSON, daher gibt es keine Werte zum Anzeigen.</translation>
    </message>
    <message>
        <source>This file is not a setup: its content is not a JSON object, so there are no values to show.</source>
        <translation>Diese Datei ist kein Setup: Ihr Inhalt ist kein JSON-Objekt, daher gibt es keine Werte zum Anzeigen.</translation>
    </message>
    <message>
        <source>This file holds no setup values: it has no &quot;basicSetup&quot; and no &quot;advancedSetup&quot; groups.</source>
        <translation>Diese Datei enthält keine Setup-Werte: Sie hat weder eine Gruppe „basicSetup“ noch „advancedSetup“.</translation>
    </message>
    <message>
        <source>This file has no &quot;%1&quot;.</source>
        <translation>Diese Datei hat kein „%1“.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; holds no groups of values: %2</source>
        <translation>„%1“ enthält keine Gruppen von Werten: %2</translation>
    </message>
    <message>
        <source>No groups.</source>
        <translation>Keine Gruppen.</translation>
    </message>
    <message>
        <source>No values.</source>
        <translation>Keine Werte.</translation>
    </message>
    <message>
        <source>Basic setup</source>
        <translation>Basis-Setup</translation>
    </message>
    <message>
        <source>Advanced setup</source>
        <translation>Erweitertes Setup</translation>
    </message>
    <message>
        <source>%1 more entries are not shown.</source>
        <translation>%1 weitere Einträge werden nicht angezeigt.</translation>
    </message>
</context>
<context>
    <name>SetupShareWindow</name>
    <message>
        <source>%1 - Sharing options</source>
        <translation>%1 – Freigabe</translation>
    </message>
    <message>
        <source>Who should this setup be shared with?</source>
        <translation>Mit wem soll dieses Setup geteilt werden?</translation>
    </message>
    <message>
        <source>Nobody</source>
        <translation>Niemandem</translation>
    </message>
    <message>
        <source>Friends</source>
        <translation>Freunden</translation>
    </message>
    <message>
        <source>Everyone</source>
        <translation>Allen</translation>
    </message>
    <message>
        <source>Once someone has installed your setup, it will not be uninstalled until they do so.
Disabling sharing will have no effect on their copy of the setup.</source>
        <translation>Hat jemand dein Setup installiert, bleibt es installiert, bis er es selbst deinstalliert.
Das Beenden der Freigabe wirkt sich nicht auf seine Kopie aus.</translation>
    </message>
    <message>
        <source>Offline: the logs sent with this setup could not be loaded.</source>
        <translation>Offline: Die mit diesem Setup gesendeten Logs konnten nicht geladen werden.</translation>
    </message>
    <message>
        <source>Shared Motec-logs (%1)</source>
        <translation>Geteilte MoTeC-Logs (%1)</translation>
    </message>
    <message>
        <source>No MoTeC logs yet. When a driver uploads a log driven with this setup, it shows here for 30 days.</source>
        <translation>Noch keine MoTeC-Logs. Lädt ein Fahrer ein mit diesem Setup gefahrenes Log hoch, erscheint es hier für 30 Tage.</translation>
    </message>
    <message>
        <source>Asking the service for the logs sent with this setup...</source>
        <translation>Frage den Dienst nach den mit diesem Setup gesendeten Logs …</translation>
    </message>
</context>
<context>
    <name>SetupsFolderCount</name>
    <message>
        <source>no car folders here — the Setups folder holds one folder per car</source>
        <translation>hier sind keine Auto-Ordner – der Setups-Ordner enthält einen Ordner pro Auto</translation>
    </message>
    <message>
        <source>%1 car folder</source>
        <translation>%1 Auto-Ordner</translation>
    </message>
    <message>
        <source>%1 car folders</source>
        <translation>%1 Auto-Ordner</translation>
    </message>
    <message>
        <source>%1 setup</source>
        <translation>%1 Setup</translation>
    </message>
    <message>
        <source>%1 setups</source>
        <translation>%1 Setups</translation>
    </message>
    <message>
        <source>%1, %2</source>
        <translation>%1, %2</translation>
    </message>
</context>
<context>
    <name>SharedLogModel</name>
    <message>
        <source>Uploaded by: %1; Uploaded %2</source>
        <translation>Hochgeladen von: %1; hochgeladen %2</translation>
    </message>
</context>
<context>
    <name>TitleGeneral</name>
    <message>
        <source>My Setups</source>
        <translation>Meine Setups</translation>
    </message>
    <message>
        <source>Marketplace</source>
        <translation>Marktplatz</translation>
    </message>
    <message>
        <source>MoTeC (beta)</source>
        <translation>MoTeC (Beta)</translation>
    </message>
    <message>
        <source>The service cannot be reached. Refresh tries again.</source>
        <translation>Der Dienst ist nicht erreichbar. „Aktualisieren“ versucht es erneut.</translation>
    </message>
    <message>
        <source>Offline</source>
        <translation>Offline</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Aktualisieren</translation>
    </message>
    <message>
        <source>The lists shown are from when the service could not be reached. Refresh loads them again.</source>
        <translation>Die angezeigten Listen stammen aus der Zeit, als der Dienst nicht erreichbar war. „Aktualisieren“ lädt sie neu.</translation>
    </message>
    <message>
        <source>Account</source>
        <translation>Konto</translation>
    </message>
</context>
<context>
    <name>ToggleSwitch</name>
    <message>
        <source>on</source>
        <translation>an</translation>
    </message>
    <message>
        <source>off</source>
        <translation>aus</translation>
    </message>
</context>
<context>
    <name>UndoSnackBar</name>
    <message>
        <source>Could not put %1 back</source>
        <translation>%1 konnte nicht zurückgelegt werden</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Rückgängig</translation>
    </message>
    <message>
        <source>Could not uninstall %1</source>
        <translation>%1 konnte nicht deinstalliert werden</translation>
    </message>
    <message>
        <source>%1 uninstalled</source>
        <translation>%1 deinstalliert</translation>
    </message>
    <message>
        <source>Could not install %1</source>
        <translation>%1 konnte nicht installiert werden</translation>
    </message>
    <message>
        <source>%1 installed</source>
        <translation>%1 installiert</translation>
    </message>
    <message>
        <source>in the trash</source>
        <translation>im Papierkorb</translation>
    </message>
    <message>
        <source>in the folder &quot;Uninstalled setups&quot;</source>
        <translation>im Ordner „Uninstalled setups“</translation>
    </message>
    <message>
        <source>%1 installed, your earlier %1 is %2</source>
        <translation>%1 installiert, dein früheres %1 liegt %2</translation>
    </message>
</context>
<context>
    <name>VersionNoticeDialog</name>
    <message>
        <source>This version is outdated</source>
        <translation>Diese Version ist veraltet</translation>
    </message>
    <message>
        <source>There is an update Available</source>
        <translation>Ein Update ist verfügbar</translation>
    </message>
    <message>
        <source>This Version is not usable anymore. Please update to a newer version.</source>
        <translation>Diese Version ist nicht mehr nutzbar. Bitte aktualisiere auf eine neuere Version.</translation>
    </message>
    <message>
        <source>This Version is usable until %1</source>
        <translation>Diese Version ist nutzbar bis %1</translation>
    </message>
    <message>
        <source>Update Now!</source>
        <translation>Jetzt aktualisieren!</translation>
    </message>
    <message>
        <source>Exit the Application</source>
        <translation>Programm beenden</translation>
    </message>
    <message>
        <source>I&apos;ll update another time</source>
        <translation>Ich aktualisiere später</translation>
    </message>
</context>
</TS>
