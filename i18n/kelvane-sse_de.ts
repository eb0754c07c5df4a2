<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>Dialogs</name>
    <message>
        <source>Zsnes Save State Files (*.zs*)</source>
        <translation>ZSNES-Spielstände (*.zs*)</translation>
    </message>
    <message>
        <source>All Files (*)</source>
        <translation>Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Snes9x Save States (*.000 *.001 *.002 *.003 *.004 *.005 *.006 *.007 *.008 *.009 *.frz)</source>
        <translation>Snes9x-Spielstände (*.000 *.001 *.002 *.003 *.004 *.005 *.006 *.007 *.008 *.009 *.frz)</translation>
    </message>
    <message>
        <source>RetroArch States (*.state *.state[0-9]* *.state.auto)</source>
        <translation>RetroArch-Spielstände (*.state *.state[0-9]* *.state.auto)</translation>
    </message>
    <message>
        <source>bsnes States (*.bst)</source>
        <translation>bsnes-Spielstände (*.bst)</translation>
    </message>
    <message>
        <source>ares States (*.bs[1-9])</source>
        <translation>ares-Spielstände (*.bs[1-9])</translation>
    </message>
    <message>
        <source>Mesen States (*.mss)</source>
        <translation>Mesen-Spielstände (*.mss)</translation>
    </message>
    <message>
        <source>bsnes Archives (*.bsz)</source>
        <translation>bsnes-Archive (*.bsz)</translation>
    </message>
</context>
<context>
    <name>Messages</name>
    <message>
        <source>the file ended before the expected byte</source>
        <translation>die Datei endet vor dem erwarteten Byte</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation>sie ist keine gewöhnliche Datei</translation>
    </message>
    <message>
        <source>The file:
%1
is too short to be a save state of this game: it has %2 bytes, and at least %3 are needed.</source>
        <translation>Die Datei:
%1
ist zu kurz für einen Spielstand dieses Spiels: Sie hat %2 Bytes, nötig sind mindestens %3.</translation>
    </message>
    <message>
        <source>The file:
%1
could not be opened: %2.</source>
        <translation>Die Datei:
%1
ließ sich nicht öffnen: %2.</translation>
    </message>
    <message>
        <source>The file:
%1
could not be read: %2.</source>
        <translation>Die Datei:
%1
ließ sich nicht lesen: %2.</translation>
    </message>
    <message>
        <source>Not Loaded</source>
        <translation>Nicht geladen</translation>
    </message>
    <message>
        <source>The boxes were left as they were.</source>
        <translation>Die Felder sind unverändert geblieben.</translation>
    </message>
    <message>
        <source>Not Saved</source>
        <translation>Nicht gespeichert</translation>
    </message>
    <message>
        <source>Nothing was saved; the file is as it was.</source>
        <translation>Es wurde nichts gespeichert; die Datei ist unverändert.</translation>
    </message>
    <message>
        <source>Save Uncertain</source>
        <translation>Speichern unsicher</translation>
    </message>
    <message>
        <source>Saved</source>
        <translation>Gespeichert</translation>
    </message>
    <message>
        <source>The file:
%1 was saved successfully</source>
        <translation>Die Datei:
%1 wurde erfolgreich gespeichert</translation>
    </message>
    <message>
        <source>The box &quot;%1&quot; holds &quot;%2&quot;, which cannot be saved: it takes a number from -255 to 65535, rounded to a whole number.</source>
        <translation>Das Feld „%1“ enthält „%2“, das sich nicht speichern lässt: Erlaubt ist eine Zahl von -255 bis 65535, auf eine ganze Zahl gerundet.</translation>
    </message>
    <message>
        <source>The box &quot;%1&quot; holds &quot;%2&quot;, which cannot be saved: it takes a number from 0 to 255, rounded to a whole number, with &quot;%3&quot; as the decimal separator.</source>
        <translation>Das Feld „%1“ enthält „%2“, das sich nicht speichern lässt: Erlaubt ist eine Zahl von 0 bis 255, auf eine ganze Zahl gerundet, mit dem Dezimaltrennzeichen „%3“.</translation>
    </message>
    <message>
        <source>The file:
%1
could not be saved: %2.
The bytes already written were put back; the file is as it was.</source>
        <translation>Die Datei:
%1
ließ sich nicht speichern: %2.
Die schon geschriebenen Bytes wurden zurückgesetzt; die Datei ist unverändert.</translation>
    </message>
    <message>
        <source>The file:
%1
could not be saved: %2.
Putting back the bytes already written failed too, so the file may be damaged: use a copy of it.</source>
        <translation>Die Datei:
%1
ließ sich nicht speichern: %2.
Auch das Zurücksetzen der schon geschriebenen Bytes schlug fehl, die Datei kann also beschädigt sein: Verwenden Sie eine Sicherungskopie.</translation>
    </message>
    <message>
        <source>Saved With a Warning</source>
        <translation>Gespeichert, mit Warnung</translation>
    </message>
    <message>
        <source>The file:
%1
was saved and flushed to disk, but closing it failed: %2.
Check the file before you use it.</source>
        <translation>Die Datei:
%1
wurde gespeichert und auf die Platte geschrieben, aber das Schließen schlug fehl: %2.
Prüfen Sie die Datei, bevor Sie sie verwenden.</translation>
    </message>
    <message>
        <source>The file:
%1
changed its length from %2 to %3 bytes while it was being saved: another program was writing it at the same time.
The values were written, but the file may be damaged: check it before you use it.</source>
        <translation>Die Datei:
%1
hat beim Speichern ihre Länge von %2 auf %3 Bytes geändert: Ein anderes Programm hat gleichzeitig in sie geschrieben.
Die Werte wurden geschrieben, aber die Datei kann beschädigt sein: Prüfen Sie sie, bevor Sie sie verwenden.</translation>
    </message>
    <message>
        <source>The file:
%1
was deleted or replaced while it was being saved: the values went into a file that no longer has this name.
Whatever file has this name now was not changed.</source>
        <translation>Die Datei:
%1
wurde beim Speichern gelöscht oder ersetzt: Die Werte gingen in eine Datei, die diesen Namen nicht mehr trägt.
Die Datei, die jetzt so heißt, wurde nicht verändert.</translation>
    </message>
    <message>
        <source>The values shown were not loaded from the file:
%1</source>
        <translation>Die angezeigten Werte wurden nicht aus dieser Datei geladen:
%1</translation>
    </message>
    <message>
        <source>The file:
%1
has changed since it was loaded.</source>
        <translation>Die Datei:
%1
hat sich seit dem Laden geändert.</translation>
    </message>
    <message>
        <source>Its values are the ones shown.</source>
        <translation>Ihre Werte sind die angezeigten.</translation>
    </message>
    <message>
        <source>Saving would write over these values:</source>
        <translation>Speichern würde diese Werte überschreiben:</translation>
    </message>
    <message>
        <source>%1: %2 in the file, %3 shown</source>
        <translation>%1: %2 in der Datei, %3 angezeigt</translation>
    </message>
    <message>
        <source>Save anyway?</source>
        <translation>Trotzdem speichern?</translation>
    </message>
    <message>
        <source>File Changed</source>
        <translation>Datei geändert</translation>
    </message>
    <message>
        <source>Save Anyway</source>
        <translation>Trotzdem speichern</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Interrupted Save Undone</source>
        <translation>Unterbrochenes Speichern rückgängig gemacht</translation>
    </message>
    <message>
        <source>The last save into the file:
%1
was interrupted before it was complete, and has been undone: the file holds the values it had before that save.</source>
        <translation>Das letzte Speichern in die Datei:
%1
wurde unterbrochen, bevor es fertig war, und ist rückgängig gemacht: Die Datei enthält die Werte, die sie vor diesem Speichern hatte.</translation>
    </message>
    <message>
        <source>Old Journal Removed</source>
        <translation>Altes Journal entfernt</translation>
    </message>
    <message>
        <source>A journal of an interrupted save into the file:
%1
was found, but the file has been written again since. The journal was removed; the file was not changed.</source>
        <translation>Ein Journal eines unterbrochenen Speicherns in die Datei:
%1
wurde gefunden, aber die Datei wurde seitdem neu geschrieben. Das Journal wurde entfernt; die Datei blieb unverändert.</translation>
    </message>
    <message>
        <source>The last save into the file:
%1
was interrupted, and undoing it failed: %2.
The file may be damaged: use a copy of it.</source>
        <translation>Das letzte Speichern in die Datei:
%1
wurde unterbrochen, und das Rückgängigmachen schlug fehl: %2.
Die Datei kann beschädigt sein: Verwenden Sie eine Sicherungskopie.</translation>
    </message>
    <message>
        <source>The last save into the file:
%1
was interrupted before it was complete, and has been undone: the file holds the values it had before that save.
Nothing else was saved: open the file to see its values.</source>
        <translation>Das letzte Speichern in die Datei:
%1
wurde unterbrochen, bevor es fertig war, und ist rückgängig gemacht: Die Datei enthält die Werte, die sie vor diesem Speichern hatte.
Sonst wurde nichts gespeichert: Öffnen Sie die Datei, um ihre Werte zu sehen.</translation>
    </message>
    <message>
        <source>The file:
%1
was saved, but its journal could not be removed: %2.
Remove the journal from the folder %3 before the file is opened again, or that will undo this save.</source>
        <translation>Die Datei:
%1
wurde gespeichert, aber ihr Journal ließ sich nicht entfernen: %2.
Entfernen Sie das Journal aus dem Ordner %3, bevor die Datei wieder geöffnet wird, sonst macht das dieses Speichern rückgängig.</translation>
    </message>
    <message>
        <source>another program put a new file at its name meanwhile</source>
        <translation>ein anderes Programm hat inzwischen eine neue Datei unter ihren Namen gelegt</translation>
    </message>
    <message>
        <source>another program is saving it right now</source>
        <translation>ein anderes Programm speichert sie gerade</translation>
    </message>
    <message>
        <source>another program has it open and lets no other program use it (often a virus scanner or the search indexer, for a moment); try again</source>
        <translation>ein anderes Programm hat sie geöffnet und lässt kein anderes Programm an sie heran (oft ein Virenscanner oder die Suchindizierung, für einen Augenblick); bitte noch einmal versuchen</translation>
    </message>
    <message>
        <source>it is larger than expected</source>
        <translation>sie ist größer als erwartet</translation>
    </message>
    <message>
        <source>zlib could not start</source>
        <translation>zlib konnte nicht starten</translation>
    </message>
    <message>
        <source>there are bytes after its end</source>
        <translation>hinter ihrem Ende stehen weitere Bytes</translation>
    </message>
    <message>
        <source>it ends before it is complete</source>
        <translation>sie endet, bevor sie vollständig ist</translation>
    </message>
    <message>
        <source>the compressed data did not give back what was to be saved</source>
        <translation>die komprimierten Daten ergaben nicht wieder, was gespeichert werden sollte</translation>
    </message>
    <message>
        <source>Temporary File Left</source>
        <translation>Temporäre Datei übrig</translation>
    </message>
    <message>
        <source>A temporary file that an earlier save left behind could not be removed:
%1
It is not needed: you may delete it.</source>
        <translation>Eine temporäre Datei, die ein früheres Speichern hinterlassen hat, ließ sich nicht entfernen:
%1
Sie wird nicht gebraucht: Sie können sie löschen.</translation>
    </message>
    <message>
        <source>The file:
%1
was saved and flushed to disk, but checking it afterwards failed: %2.
Check the file before you use it.</source>
        <translation>Die Datei:
%1
wurde gespeichert und auf die Platte geschrieben, aber die Prüfung danach schlug fehl: %2.
Prüfen Sie die Datei, bevor Sie sie verwenden.</translation>
    </message>
    <message>
        <source>The file:
%1
was saved, but its folder could not be flushed to disk: %2.
If the machine loses power now, the file may come back as it was before this save.</source>
        <translation>Die Datei:
%1
wurde gespeichert, aber ihr Ordner ließ sich nicht auf die Platte schreiben: %2.
Fällt jetzt der Strom aus, kann die Datei wieder so sein wie vor diesem Speichern.</translation>
    </message>
    <message>
        <source>The file:
%1
was saved and its journal removed, but the removal could not be flushed to disk: %2.
If the machine loses power now, the next open may undo this save.</source>
        <translation>Die Datei:
%1
wurde gespeichert und ihr Journal entfernt, aber das Entfernen ließ sich nicht auf die Platte schreiben: %2.
Fällt jetzt der Strom aus, kann das nächste Öffnen dieses Speichern rückgängig machen.</translation>
    </message>
    <message>
        <source>The file:
%1
was not saved: its new copy could not be written in the folder %2: %3.</source>
        <translation>Die Datei:
%1
wurde nicht gespeichert: Ihre neue Fassung ließ sich im Ordner %2 nicht schreiben: %3.</translation>
    </message>
    <message>
        <source>The file:
%1
was not saved: compressing it again failed: %2.</source>
        <translation>Die Datei:
%1
wurde nicht gespeichert: Das erneute Komprimieren schlug fehl: %2.</translation>
    </message>
    <message>
        <source>The file:
%1
was not saved: another program wrote it while it was being saved, and what that program wrote was kept.
Open the file again to see its values.</source>
        <translation>Die Datei:
%1
wurde nicht gespeichert: Ein anderes Programm hat sie während des Speicherns geschrieben, und was es geschrieben hat, blieb erhalten.
Öffnen Sie die Datei erneut, um ihre Werte zu sehen.</translation>
    </message>
    <message>
        <source>The file:
%1
was saved, but another program wrote into it at the same moment, and what that program wrote is not in the file now.
If that was the emulator, save the state in it again.</source>
        <translation>Die Datei:
%1
wurde gespeichert, aber ein anderes Programm hat im selben Augenblick hineingeschrieben, und was es geschrieben hat, steht jetzt nicht in der Datei.
War das der Emulator, speichern Sie den Spielstand dort noch einmal.</translation>
    </message>
    <message>
        <source>The file:
%1
was not saved: the journal that lets a save cut short be undone could not be written in the folder %2: %3.</source>
        <translation>Die Datei:
%1
wurde nicht gespeichert: Das Journal, mit dem sich ein abgebrochenes Speichern rückgängig machen lässt, ließ sich im Ordner %2 nicht schreiben: %3.</translation>
    </message>
    <message>
        <source>ZSNES save state</source>
        <translation>ZSNES-Spielstand</translation>
    </message>
    <message>
        <source>Snes9x snapshot</source>
        <translation>Snes9x-Spielstand</translation>
    </message>
    <message>
        <source>RetroArch state</source>
        <translation>RetroArch-Spielstand</translation>
    </message>
    <message>
        <source>The file:
%1
is a %2 whose work RAM block (&quot;RAM&quot;) has %3 bytes, not 131072.</source>
        <translation>Die Datei:
%1
ist ein %2, dessen Arbeitsspeicher-Block („RAM“) %3 Bytes hat, nicht 131072.</translation>
    </message>
    <message>
        <source>The file:
%1
is a %2 whose compression is damaged: %3.</source>
        <translation>Die Datei:
%1
ist ein %2 mit beschädigter Kompression: %3.</translation>
    </message>
    <message>
        <source>The file:
%1
begins as a Snes9x snapshot does, but its first line is not &quot;#!s9xsnp:&quot; or &quot;#!snes9x:&quot; with a four-digit version and a line feed.</source>
        <translation>Die Datei:
%1
beginnt wie ein Snes9x-Spielstand, aber ihre erste Zeile ist nicht „#!s9xsnp:“ oder „#!snes9x:“ mit einer vierstelligen Version und einem Zeilenumbruch.</translation>
    </message>
    <message>
        <source>The file:
%1
is a %2 whose blocks run past its end: it is damaged or cut short.</source>
        <translation>Die Datei:
%1
ist ein %2, dessen Blöcke über sein Ende hinausreichen: Er ist beschädigt oder abgeschnitten.</translation>
    </message>
    <message>
        <source>The file:
%1
is a %2 of a version the editor does not know.</source>
        <translation>Die Datei:
%1
ist ein %2 in einer Version, die der Editor nicht kennt.</translation>
    </message>
    <message>
        <source>The file:
%1
is a %2 whose compressed chunks do not give the size it states.</source>
        <translation>Die Datei:
%1
ist ein %2, dessen komprimierte Stücke nicht die Größe ergeben, die er angibt.</translation>
    </message>
    <message>
        <source>The file:
%1
is a %2 without a whole work RAM block (&quot;RAM&quot;).</source>
        <translation>Die Datei:
%1
ist ein %2 ohne vollständigen Arbeitsspeicher-Block („RAM“).</translation>
    </message>
    <message>
        <source>Save still writes into the file:
%1</source>
        <translation>Speichern schreibt weiter in die Datei:
%1</translation>
    </message>
    <message>
        <source>it belongs to another user</source>
        <translation>er gehört einem anderen Benutzer</translation>
    </message>
    <message>
        <source>other users may write into it</source>
        <translation>andere Benutzer dürfen in ihn schreiben</translation>
    </message>
    <message>
        <source>it is a symbolic link, or no folder</source>
        <translation>er ist ein symbolischer Link oder kein Ordner</translation>
    </message>
    <message>
        <source>no folder can be named for it, as neither XDG_STATE_HOME nor HOME is set</source>
        <translation>es lässt sich kein Ordner dafür nennen, da weder XDG_STATE_HOME noch HOME gesetzt ist</translation>
    </message>
    <message>
        <source>it unpacks to more than any save state holds</source>
        <translation>entpackt ergibt sie mehr, als ein Spielstand enthalten kann</translation>
    </message>
    <message>
        <source>its data cannot be unpacked</source>
        <translation>ihre Daten lassen sich nicht entpacken</translation>
    </message>
    <message>
        <source>The file:
%1
was left alone: the folder %2, where the editor keeps the journals that undo an interrupted save, is not yours alone: %3.
No journal there can be trusted. Make it a folder of your own that only you may write into (chmod 700), or set XDG_STATE_HOME to another.</source>
        <translation>Die Datei:
%1
blieb unberührt: Der Ordner %2, in dem der Editor die Journale ablegt, mit denen sich ein unterbrochenes Speichern rückgängig machen lässt, gehört nicht Ihnen allein: %3.
Keinem Journal darin kann vertraut werden. Machen Sie ihn zu Ihrem eigenen Ordner, in den nur Sie schreiben dürfen (chmod 700), oder setzen Sie XDG_STATE_HOME auf einen anderen.</translation>
    </message>
    <message>
        <source>The last save into the file:
%1
was made while it had the name %2, and was interrupted before it was complete. It has been undone: the file holds the values it had before that save.</source>
        <translation>Das letzte Speichern in die Datei:
%1
geschah, als sie noch %2 hieß, und wurde unterbrochen, bevor es fertig war. Es ist rückgängig gemacht: Die Datei enthält die Werte, die sie vor diesem Speichern hatte.</translation>
    </message>
    <message>
        <source>A journal of an interrupted save into the file:
%1
was found, but it does not fit the file: it would write outside the game&apos;s work RAM, or into a state that is compressed. The journal was removed; the file was not changed.</source>
        <translation>Ein Journal eines unterbrochenen Speicherns in die Datei:
%1
wurde gefunden, passt aber nicht zu der Datei: Es würde außerhalb des Arbeitsspeichers des Spiels schreiben oder in einen komprimierten Spielstand. Das Journal wurde entfernt; die Datei blieb unverändert.</translation>
    </message>
    <message>
        <source>Nothing was saved.</source>
        <translation>Es wurde nichts gespeichert.</translation>
    </message>
    <message>
        <source>The file:
%1
was saved, but another program wrote into it during the save, so it may hold neither this save nor that program&apos;s as each was meant.
If that was the emulator, save the state in it again; open the file again to see the values it holds now.</source>
        <translation>Die Datei:
%1
wurde gespeichert, aber ein anderes Programm hat während des Speicherns in sie geschrieben; sie enthält daher vielleicht weder dieses Speichern noch das des anderen Programms so, wie es gemeint war.
War das der Emulator, speichern Sie den Spielstand dort erneut; öffnen Sie die Datei erneut, um ihre jetzigen Werte zu sehen.</translation>
    </message>
    <message>
        <source>The file:
%1
was saved, but it has %2 other name(s) (hard links), and they still lead to the state as it was before: a compressed state is written anew, and only this name leads to the new one.
Open the state in the emulator by this name.</source>
        <translation>Die Datei:
%1
wurde gespeichert, aber sie hat %2 weitere(n) Namen (harte Links), und diese führen weiter zum Spielstand, wie er vorher war: Ein komprimierter Spielstand wird neu geschrieben, und nur dieser Name führt zum neuen.
Öffnen Sie den Spielstand im Emulator unter diesem Namen.</translation>
    </message>
    <message>
        <source>The file:
%1
was not saved: the journal that lets a save cut short be undone has no folder, as neither XDG_STATE_HOME nor HOME is set.</source>
        <translation>Die Datei:
%1
wurde nicht gespeichert: Für das Journal, mit dem sich ein abgebrochenes Speichern rückgängig machen lässt, gibt es keinen Ordner, da weder XDG_STATE_HOME noch HOME gesetzt ist.</translation>
    </message>
    <message>
        <source>A journal of an interrupted save into the file:
%1
was found; the save was made through the name %2, which led to the same file on the disk then. The file has been written again since, or another file took its place: the journal was removed; the file was not changed.</source>
        <translation>Ein Journal eines unterbrochenen Speicherns in die Datei:
%1
wurde gefunden; das Speichern geschah über den Namen %2, der damals zur selben Datei auf dem Datenträger führte. Die Datei wurde seitdem neu geschrieben, oder eine andere Datei nahm ihren Platz ein: Das Journal wurde entfernt; die Datei blieb unverändert.</translation>
    </message>
    <message>
        <source>No file was named, so nothing was read or saved.</source>
        <translation>Es wurde keine Datei genannt, also wurde nichts gelesen oder gespeichert.</translation>
    </message>
    <message>
        <source>save state</source>
        <translation>Spielstand</translation>
    </message>
    <message>
        <source>The file:
%1
is a RetroArch state without the data of its emulator core.</source>
        <translation>Die Datei:
%1
ist ein RetroArch-Spielstand ohne die Daten seines Emulatorkerns.</translation>
    </message>
    <message>
        <source>The file:
%1
is a RetroArch state of an emulator core this editor does not read: its data is that of %2.</source>
        <translation>Die Datei:
%1
ist ein RetroArch-Spielstand eines Emulatorkerns, den dieser Editor nicht liest: Seine Daten sind die von %2.</translation>
    </message>
    <message>
        <source>The file:
%1
is a %2 whose work RAM is not where its layout puts it: it is of a version or a layout the editor does not know, or damaged.</source>
        <translation>Die Datei:
%1
ist ein %2, dessen Arbeitsspeicher nicht dort liegt, wo sein Aufbau ihn vorsieht: Sie ist von einer Version oder einem Aufbau, den der Editor nicht kennt, oder beschädigt.</translation>
    </message>
    <message>
        <source>bsnes state</source>
        <translation>bsnes-Spielstand</translation>
    </message>
    <message>
        <source>ares state</source>
        <translation>ares-Spielstand</translation>
    </message>
    <message>
        <source>The file:
%1
is a %2 of a game of another console.</source>
        <translation>Die Datei:
%1
ist ein %2 eines Spiels einer anderen Konsole.</translation>
    </message>
    <message>
        <source>Mesen state</source>
        <translation>Mesen-Spielstand</translation>
    </message>
    <message>
        <source>The file:
%1
is a bsnes archive of states without the state &quot;%2&quot;.</source>
        <translation>Die Datei:
%1
ist ein bsnes-Archiv von Spielständen ohne den Spielstand „%2“.</translation>
    </message>
    <message>
        <source>The file:
%1
is a bsnes archive of states without a quick-save slot (&quot;Quick/Slot 1.bst&quot; and on).</source>
        <translation>Die Datei:
%1
ist ein bsnes-Archiv von Spielständen ohne Schnellspeicherplatz („Quick/Slot 1.bst“ und folgende).</translation>
    </message>
    <message>
        <source>The state in the archive: &quot;%1&quot;.</source>
        <translation>Der Spielstand im Archiv: „%1“.</translation>
    </message>
    <message>
        <source>bsnes archive of states</source>
        <translation>bsnes-Archiv von Spielständen</translation>
    </message>
    <message>
        <source>the new compressed data is larger than the room its emulator keeps for it</source>
        <translation>die neuen komprimierten Daten sind größer als der Platz, den ihr Emulator dafür hat</translation>
    </message>
    <message>
        <source>The file:
%1
is a RetroArch state of an emulator core this editor does not read, or of a build of snes9x2005 whose layout it does not know.</source>
        <translation>Die Datei:
%1
ist ein RetroArch-Spielstand eines Emulatorkerns, den dieser Editor nicht liest, oder eines Builds von snes9x2005, dessen Aufbau er nicht kennt.</translation>
    </message>
    <message>
        <source>The file:
%1
is a %2 of version %3, which the editor does not read.</source>
        <translation>Die Datei:
%1
ist ein %2 der Version %3, die der Editor nicht liest.</translation>
    </message>
    <message>
        <source>The file:
%1
is not a save state this editor reads. Choose a save state of this game from one of these emulators: %2.</source>
        <translation>Die Datei:
%1
ist kein Spielstand, den dieser Editor liest. Wählen Sie einen Spielstand dieses Spiels aus einem dieser Emulatoren: %2.</translation>
    </message>
    <message>
        <source>The file:
%1
is locked by another program right now, which holds it while it works on it. Try again when it has finished.</source>
        <translation>Die Datei:
%1
ist gerade von einem anderen Programm gesperrt, das sie hält, während es mit ihr arbeitet. Versuchen Sie es erneut, wenn es fertig ist.</translation>
    </message>
    <message>
        <source>A State of Another Game?</source>
        <translation>Spielstand eines anderen Spiels?</translation>
    </message>
    <message>
        <source>The file:
%1
may be a save state of another game: it holds values this game never keeps.</source>
        <translation>Die Datei:
%1
ist vielleicht ein Spielstand eines anderen Spiels: Sie enthält Werte, die dieses Spiel nie hat.</translation>
    </message>
    <message>
        <source>%1: %2, where this game keeps at most %3.</source>
        <translation>%1: %2, wo dieses Spiel höchstens %3 hat.</translation>
    </message>
    <message>
        <source>The values are shown as the file holds them, and a save writes into the file all the same.</source>
        <translation>Die Werte werden so gezeigt, wie die Datei sie enthält, und Speichern schreibt trotzdem in die Datei.</translation>
    </message>
    <message>
        <source>Save Undone</source>
        <translation>Speichern rückgängig gemacht</translation>
    </message>
    <message>
        <source>The save into the file:
%1
made %2 by %3 has been undone: the file holds what it held before that save.</source>
        <translation>Das Speichern in die Datei:
%1
vom %2 durch %3 wurde rückgängig gemacht: Die Datei enthält, was sie vor diesem Speichern enthielt.</translation>
    </message>
    <message>
        <source>Not Undone</source>
        <translation>Nicht rückgängig gemacht</translation>
    </message>
    <message>
        <source>No save into the file:
%1
is kept that could be undone. Nothing was written.</source>
        <translation>Von der Datei:
%1
ist kein Speichern aufbewahrt, das sich rückgängig machen ließe. Es wurde nichts geschrieben.</translation>
    </message>
    <message>
        <source>The file:
%1
has been written since the save made %2 by %3 (by the emulator, or another program): undoing that save would lose what was written since. Nothing was written.</source>
        <translation>Die Datei:
%1
wurde seit dem Speichern vom %2 durch %3 erneut geschrieben (vom Emulator oder einem anderen Programm): Dieses Speichern rückgängig zu machen, würde das seither Geschriebene verlieren. Es wurde nichts geschrieben.</translation>
    </message>
    <message>
        <source>No copy to undo this save could be kept: %1.</source>
        <translation>Für dieses Speichern ließ sich keine Kopie zum Rückgängigmachen aufbewahren: %1.</translation>
    </message>
    <message>
        <source>The file:
%1
has been saved by another program since its values were shown:</source>
        <translation>Die Datei:
%1
wurde von einem anderen Programm gespeichert, seit ihre Werte angezeigt wurden:</translation>
    </message>
    <message>
        <source>The boxes now show what the file holds. Nothing was written.</source>
        <translation>Die Felder zeigen jetzt, was die Datei enthält. Es wurde nichts geschrieben.</translation>
    </message>
    <message>
        <source>Show the file&apos;s values in the boxes, in place of your edits? Nothing is written until you save.</source>
        <translation>Die Werte der Datei in den Feldern zeigen, anstelle Ihrer Änderungen? Geschrieben wird erst beim Speichern.</translation>
    </message>
    <message>
        <source>Show the File&apos;s Values</source>
        <translation>Werte der Datei zeigen</translation>
    </message>
    <message>
        <source>Keep the Boxes</source>
        <translation>Felder behalten</translation>
    </message>
</context>
<context>
    <name>frmAbout</name>
    <message>
        <source>About Kelvane Save State Editor</source>
        <translation>Über Kelvane Save State Editor</translation>
    </message>
    <message>
        <source>About: Kelvane S.S.E</source>
        <translation>Über: Kelvane S.S.E</translation>
    </message>
    <message>
        <source>Bugs:</source>
        <translation>Änderungen:</translation>
    </message>
    <message>
        <source>Kelvane Save State Editor, version %1
Edits the ammunition, the play time and a few one-click improvements in the save states of one game, as ZSNES, Snes9x and RetroArch with a snes9x core write them.
Only the bytes of the game&apos;s work RAM that it names are ever changed; the rest of the file stays exactly as the emulator wrote it.

Credits: written by the Kelvane developers. Pictures drawn for this program.</source>
        <translation>Kelvane Save State Editor, Version %1
Ändert Munition, Spielzeit und ein paar Verbesserungen per Klick in den Spielständen eines Spiels, wie ZSNES, Snes9x und RetroArch mit einem snes9x-Core sie schreiben.
Es ändert nur die Bytes des Arbeitsspeichers des Spiels, die es nennt; der Rest der Datei bleibt genau so, wie der Emulator ihn geschrieben hat.

Mitwirkende: geschrieben von den Kelvane-Entwicklern. Bilder eigens für dieses Programm gezeichnet.</translation>
    </message>
    <message>
        <source>1.3
- Edits the states of bsnes, ares and Mesen 2, and of RetroArch&apos;s bsnes and Mesen-S cores.
- Every save can be undone: File, Undo Last Save.
- Runs on Windows.

1.2
- Edits RetroArch&apos;s states of the snes9x cores, compressed or not.
- Safe beside the emulator, a second window or a script on the same file: saves wait for each other and never undo one another.
- A save that changes nothing writes nothing.
- Save still writes into the file the values came from after a file that is refused.

1.1
- Refuses a file that is not a save state.
- Asks before it writes over values that changed in the file since they were loaded.
- Opens a file named on the command line or dropped on the window.
- Edits Snes9x snapshots too, plain or compressed.
- A save cut short by a crash is undone when the file is next opened.
- Speaks German where the desktop does.

1.0
- Checks every box before it writes: a save either writes every value or leaves the file as it was.
- Never changes the length of a save state.
- A save that fails part-way puts back what it had written.
- Counts of 32768 and more are shown and saved unchanged.
- The open dialog also lists all files, for slots .z10 to .z99.</source>
        <translation>1.3
- Bearbeitet Spielstände von bsnes, ares und Mesen 2 und der bsnes- und Mesen-S-Cores von RetroArch.
- Jedes Speichern lässt sich rückgängig machen: Datei, Letztes Speichern rückgängig.
- Läuft unter Windows.

1.2
- Bearbeitet RetroArch-Spielstände der snes9x-Cores, komprimiert oder nicht.
- Sicher neben dem Emulator, einem zweiten Fenster oder einem Skript an derselben Datei: Speichervorgänge warten aufeinander und machen einander nie rückgängig.
- Ein Speichern, das nichts ändert, schreibt nichts.
- Speichern schreibt nach einer abgewiesenen Datei weiter in die Datei, aus der die Werte stammen.

1.1
- Weist eine Datei ab, die kein Spielstand ist.
- Fragt nach, bevor es Werte überschreibt, die sich seit dem Laden in der Datei geändert haben.
- Öffnet eine Datei, die auf der Befehlszeile genannt oder auf das Fenster gezogen wird.
- Bearbeitet auch Snes9x-Spielstände, unkomprimiert oder komprimiert.
- Ein Speichern, das ein Absturz abbricht, wird beim nächsten Öffnen der Datei rückgängig gemacht.
- Spricht Deutsch, wo der Desktop es tut.

1.0
- Prüft jedes Feld, bevor es schreibt: Ein Speichern schreibt alle Werte oder lässt die Datei, wie sie war.
- Ändert nie die Länge eines Spielstands.
- Ein Speichern, das mittendrin scheitert, setzt zurück, was es geschrieben hatte.
- Werte ab 32768 werden unverändert angezeigt und gespeichert.
- Der Öffnen-Dialog zeigt auch alle Dateien, für die Plätze .z10 bis .z99.</translation>
    </message>
</context>
<context>
    <name>frmEditor</name>
    <message>
        <source>Kelvane Save State Editor [Fixed]</source>
        <translation>Kelvane Save State Editor [Fixed]</translation>
    </message>
    <message>
        <source>Time Played</source>
        <translation>Spielzeit</translation>
    </message>
    <message>
        <source>The play time of the save state</source>
        <translation>Die Spielzeit des Spielstands</translation>
    </message>
    <message>
        <source>Hours played, 0 to 255</source>
        <translation>Gespielte Stunden, 0 bis 255</translation>
    </message>
    <message>
        <source>Hours (Hrs)</source>
        <translation>Stunden (Std)</translation>
    </message>
    <message>
        <source>Minutes played, at most 59</source>
        <translation>Gespielte Minuten, höchstens 59</translation>
    </message>
    <message>
        <source>Minutes (Mts)</source>
        <translation>Minuten (Min)</translation>
    </message>
    <message>
        <source>Seconds played, at most 59</source>
        <translation>Gespielte Sekunden, höchstens 59</translation>
    </message>
    <message>
        <source>Seconds (Sec)</source>
        <translation>Sekunden (Sek)</translation>
    </message>
    <message>
        <source>Fractions of a second played, at most 59</source>
        <translation>Sekundenbruchteile, höchstens 59</translation>
    </message>
    <message>
        <source>Msec</source>
        <translation>Msek</translation>
    </message>
    <message>
        <source>Hrs</source>
        <translation>Std</translation>
    </message>
    <message>
        <source>Mts</source>
        <translation>Min</translation>
    </message>
    <message>
        <source>Sec</source>
        <translation>Sek</translation>
    </message>
    <message>
        <source>Tourian</source>
        <translation>Tourian</translation>
    </message>
    <message>
        <source>What a save does to the statues of Tourian</source>
        <translation>Was das Speichern mit den Statuen von Tourian macht</translation>
    </message>
    <message>
        <source>Shown when the way past the statues is open</source>
        <translation>Zu sehen, wenn der Weg an den Statuen vorbei offen ist</translation>
    </message>
    <message>
        <source>Statue chamber, statues gone</source>
        <translation>Statuenkammer, Statuen fort</translation>
    </message>
    <message>
        <source>Shown while the statues keep the way closed</source>
        <translation>Zu sehen, solange die Statuen den Weg versperren</translation>
    </message>
    <message>
        <source>Statue chamber, statues standing</source>
        <translation>Statuenkammer, Statuen stehen</translation>
    </message>
    <message>
        <source>Have Access</source>
        <translation>Zugang frei</translation>
    </message>
    <message>
        <source>No Access</source>
        <translation>Kein Zugang</translation>
    </message>
    <message>
        <source>Don´t change</source>
        <translation>Nicht ändern</translation>
    </message>
    <message>
        <source>On save, opens the way past the statues</source>
        <translation>Öffnet beim Speichern den Weg an den Statuen vorbei</translation>
    </message>
    <message>
        <source>On save, puts the statues back in the way</source>
        <translation>Stellt beim Speichern die Statuen wieder in den Weg</translation>
    </message>
    <message>
        <source>On save, leaves the statues as they are</source>
        <translation>Lässt beim Speichern die Statuen, wie sie sind</translation>
    </message>
    <message>
        <source>One-click improvements for the equipment</source>
        <translation>Verbesserungen der Ausrüstung per Klick</translation>
    </message>
    <message>
        <source>Equipment screen</source>
        <translation>Ausrüstungsbildschirm</translation>
    </message>
    <message>
        <source>Max T.</source>
        <translation>Max T.</translation>
    </message>
    <message>
        <source>On save, sets both tank values to 400</source>
        <translation>Setzt beim Speichern beide Tankwerte auf 400</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Alle</translation>
    </message>
    <message>
        <source>On save, gives every beam; turns HB. off</source>
        <translation>Gibt beim Speichern jeden Strahl; schaltet HB. aus</translation>
    </message>
    <message>
        <source>HB.</source>
        <translation>HB.</translation>
    </message>
    <message>
        <source>On save, gives the hyper beam; turns All off</source>
        <translation>Gibt beim Speichern den Hyperstrahl; schaltet Alle aus</translation>
    </message>
    <message>
        <source>Max it!</source>
        <translation>Max!</translation>
    </message>
    <message>
        <source>On save, sets the miscellaneous equipment to its maximum</source>
        <translation>Setzt beim Speichern die übrige Ausrüstung aufs Maximum</translation>
    </message>
    <message>
        <source>Rockets:</source>
        <translation>Raketen:</translation>
    </message>
    <message>
        <source>Super R.</source>
        <translation>Super-R.</translation>
    </message>
    <message>
        <source>S. Bombs:</source>
        <translation>S.Bomben:</translation>
    </message>
    <message>
        <source>Rockets, left box</source>
        <translation>Raketen, linkes Feld</translation>
    </message>
    <message>
        <source>Rockets, right box</source>
        <translation>Raketen, rechtes Feld</translation>
    </message>
    <message>
        <source>Super R., left box</source>
        <translation>Super-R., linkes Feld</translation>
    </message>
    <message>
        <source>Super R., right box</source>
        <translation>Super-R., rechtes Feld</translation>
    </message>
    <message>
        <source>S. Bombs, left box</source>
        <translation>S.-Bomben, linkes Feld</translation>
    </message>
    <message>
        <source>S. Bombs, right box</source>
        <translation>S.-Bomben, rechtes Feld</translation>
    </message>
    <message>
        <source>Rocket count, -255 to 65535</source>
        <translation>Anzahl Raketen, -255 bis 65535</translation>
    </message>
    <message>
        <source>Super rocket count, -255 to 65535</source>
        <translation>Anzahl Super-Raketen, -255 bis 65535</translation>
    </message>
    <message>
        <source>Super bomb count, -255 to 65535</source>
        <translation>Anzahl Super-Bomben, -255 bis 65535</translation>
    </message>
    <message>
        <source>Max Energy</source>
        <translation>Max. Energie</translation>
    </message>
    <message>
        <source>On save, fills the energy to 1499</source>
        <translation>Füllt beim Speichern die Energie auf 1499</translation>
    </message>
    <message>
        <source>Max Tmr Ceres</source>
        <translation>Max. Zeit Ceres</translation>
    </message>
    <message>
        <source>On save, sets the Ceres timer to its maximum</source>
        <translation>Setzt beim Speichern den Ceres-Countdown aufs Maximum</translation>
    </message>
    <message>
        <source>Have All Maps</source>
        <translation>Alle Karten</translation>
    </message>
    <message>
        <source>On save, gives the map of every area</source>
        <translation>Gibt beim Speichern die Karte jedes Gebiets</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Open</source>
        <translation>Ö&amp;ffnen</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Speichern</translation>
    </message>
    <message>
        <source>&amp;Exit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>Ü&amp;ber</translation>
    </message>
    <message>
        <source>&amp;Undo Last Save</source>
        <translation>Letztes Speichern &amp;rückgängig</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>FILE</source>
        <translation>DATEI</translation>
    </message>
    <message>
        <source>The save state to open.</source>
        <translation>Der Spielstand, der geöffnet werden soll.</translation>
    </message>
    <message>
        <source>[FILE]</source>
        <translation>[DATEI]</translation>
    </message>
    <message>
        <source>Only one file can be opened.</source>
        <translation>Es lässt sich nur eine Datei öffnen.</translation>
    </message>
    <message>
        <source>The window needs a desktop, and neither DISPLAY nor WAYLAND_DISPLAY is set. kelvane-sse-cli edits save states from a terminal.</source>
        <translation>Das Fenster braucht einen Desktop, und weder DISPLAY noch WAYLAND_DISPLAY ist gesetzt. kelvane-sse-cli bearbeitet Spielstände im Terminal.</translation>
    </message>
    <message>
        <source>Edits the ammunition and the play time in a ZSNES, Snes9x or RetroArch save state.</source>
        <translation>Ändert Munition und Spielzeit in einem Spielstand von ZSNES, Snes9x oder RetroArch.</translation>
    </message>
</context>
</TS>
