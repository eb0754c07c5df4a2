<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>Dialogs</name>
    <message>
        <source>Zsnes Save State Files (*.zs*)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All Files (*)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Messages</name>
    <message>
        <source>the file ended before the expected byte</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file:
%1
is not a ZSNES save state: it does not begin with &quot;ZSNES Save State File&quot;.
%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file:
%1
is too short to be a save state of this game: it has %2 bytes, and at least %3 are needed.
%4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file:
%1
could not be opened: %2.
%3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file:
%1
could not be read: %2.
%3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not Loaded</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The boxes were left as they were.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not Saved</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nothing was saved; the file is as it was.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Uncertain</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saved</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file:
%1 was saved successfully</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The box &quot;%1&quot; holds &quot;%2&quot;, which cannot be saved: it takes a number from -255 to 65535, rounded to a whole number.
%3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The box &quot;%1&quot; holds &quot;%2&quot;, which cannot be saved: it takes a number from 0 to 255, rounded to a whole number, with &quot;%3&quot; as the decimal separator.
%4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file:
%1
could not be saved: %2.
The bytes already written were put back; the file is as it was.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file:
%1
could not be saved: %2.
Putting back the bytes already written failed too, so the file may be damaged: use a copy of it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saved With a Warning</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file:
%1
was saved and flushed to disk, but closing it failed: %2.
Check the file before you use it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file:
%1
changed its length from %2 to %3 bytes while it was being saved: another program was writing it at the same time.
The values were written, but the file may be damaged: check it before you use it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file:
%1
was deleted or replaced while it was being saved: the values went into a file that no longer has this name.
Whatever file has this name now was not changed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The values shown were not loaded from the file:
%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file:
%1
has changed since it was loaded.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Its values are the ones shown.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saving would write over these values:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: %2 in the file, %3 shown</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save anyway?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File Changed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Anyway</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>frmAbout</name>
    <message>
        <source>About Kelvane Save State Editor</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>About: Kelvane S.S.E</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Kelvane Save State Editor<byte value="xd"/>
Edits the ammunition, the play time and a few one-click improvements in a save state of the emulator, in place.<byte value="xd"/>
Only the bytes it names are ever changed; the rest of the file stays exactly as the emulator wrote it.<byte value="xd"/>
<byte value="xd"/>
Credits: written by the Kelvane developers. Pictures drawn for this program.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bugs:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1.0<byte value="xd"/>
- Checks every box before it writes: a save either writes every value or leaves the file as it was.<byte value="xd"/>
- Never changes the length of a save state.<byte value="xd"/>
- A save that fails part-way puts back what it had written.<byte value="xd"/>
- Counts of 32768 and more are shown and saved unchanged.<byte value="xd"/>
- The open dialog also lists all files, for slots .z10 to .z99.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>frmEditor</name>
    <message>
        <source>Kelvane Save State Editor [Fixed]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Time Played</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The play time of the save state</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hours played, 0 to 255</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hours (Hrs)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Minutes played, at most 59</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Minutes (Mts)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Seconds played, at most 59</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Seconds (Sec)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fractions of a second played, at most 59</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Msec</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hrs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mts</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sec</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tourian</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>What a save does to the statues of Tourian</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shown when the way past the statues is open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Statue chamber, statues gone</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shown while the statues keep the way closed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Statue chamber, statues standing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Have Access</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No Access</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Don´t change</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>On save, opens the way past the statues</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>On save, puts the statues back in the way</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>On save, leaves the statues as they are</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>One-click improvements for the equipment</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Equipment screen</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Max T.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>On save, sets both tank values to 400</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>On save, gives every beam; turns HB. off</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>HB.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>On save, gives the hyper beam; turns All off</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Max it!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>On save, sets the miscellaneous equipment to its maximum</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rockets:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Super R.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>S. Bombs:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rockets, left box</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rockets, right box</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Super R., left box</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Super R., right box</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>S. Bombs, left box</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>S. Bombs, right box</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rocket count, -255 to 65535</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Super rocket count, -255 to 65535</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Super bomb count, -255 to 65535</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Max Energy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>On save, fills the energy to 1499</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Max Tmr Ceres</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>On save, sets the Ceres timer to its maximum</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Have All Maps</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>On save, gives the map of every area</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Exit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
