# The graphical front end of the 4GL runner, for Tcl/Tk 8.6 "wish".
#
# Every line the runner sends is a call of one of the procedures below,
# built from the templates of the interface file "quant.res"; texts arrive
# as quoted Tcl words and are only ever used as data. Answers go to the
# standard output as lines: a word, a blank and a value.
#
# Two ways to run it:
# - under the display daemon tovX11d, which starts "wish" and sends
#   "source" of this file: the daemon's lines sockOpen, sockSelect and
#   sockClose say which runner the following lines come from, and every
#   answer starts with that runner's id;
# - as "wish quant.tcl" with the runner's standard output on its standard
#   input and its standard output on the runner's standard input
#   (TOVGUI=2): one runner, answers without an id.
#
# The runner may also send this file itself, line by line: so a command
# that spans lines ends with a line that begins with "}", no other line
# begins with "}", and no literal spans lines.

set tovScriptVersion "1.00"

# Texts are ISO 8859-1; lines end with a line feed.
fconfigure stdin -encoding iso8859-1 -translation lf
fconfigure stdout -encoding iso8859-1 -translation lf -buffering full

# Kept when a first script of the front end sent this one (daemon mode
# and the current runner are known then).
if {![info exists tov(daemon)]} {array set tov {daemon 0 client 0}}
if {![info exists tov(seen)]} {array set tov {seen 0 inputEnded 0}}
array set tovOpen {}
wm withdraw .

# The font of every text: the fixed font of Tk, or the X resource
# "*tovFont" (for example "*tovFont: Courier 16" in ~/.Xdefaults).
proc tovFonts {} {
    foreach name {tovFont tovFontBold tovFontLine} {
        if {$name ni [font names]} {
            font create $name
        }
    }
    font configure tovFont {*}[font actual TkFixedFont]
    set spec [option get . tovFont TovFont]
    if {$spec ne ""} {
        catch {font configure tovFont {*}[font actual $spec]}
    }
    font configure tovFontBold {*}[font actual tovFont] -weight bold
    font configure tovFontLine {*}[font actual tovFont] -underline 1
    array set ::tov {font tovFont fontBold tovFontBold fontLine tovFontLine}
}
tovFonts

# The screen's cells: a column is the width of a digit; a line is as
# high as a field (its text, border and focus ring), so that fields of
# neighbouring lines never overlap. Every text and field of a line is
# placed one line high: Tk centres a text in its height, so labels and
# field texts of a line share their baseline. tov(fi) is a field's
# inset, the pixels between its edge and its text.
proc tovCells {} {
    set ::tov(cw) [font measure $::tov(font) 0]
    entry .tovProbe -font $::tov(font) -borderwidth 1 -highlightthickness 1
    set ::tov(ch) [winfo reqheight .tovProbe]
    set ::tov(fi) 3
    destroy .tovProbe
}
tovCells

# The 4GL colours on a light background, and as the background of
# reverse video, under white text (dark enough for it in each colour).
array set tovColor {White black Yellow #8b6508 Magenta magenta3 Red red3 Cyan cyan4 Green green4 Blue blue3 Black black}
array set tovReverse {White black Yellow #7a5a00 Magenta #8b008b Red #b00000 Cyan #006666 Green #006400 Blue #00008b Black black}

# --- answers -----------------------------------------------------------------------

proc answer {text} {
    if {$::tov(daemon)} {
        puts stdout "$::tov(client) $text"
    } else {
        puts stdout $text
    }
    flush stdout
}

# A multipart block of name/value pairs of runner c: "mime" and its byte
# count, then the block. Under the daemon every line of the block carries
# the id.
proc tovMimeAnswer {c pairs} {
    set boundary "tovBoundary[clock clicks]"
    set block "$boundary\r\n"
    foreach {name value} $pairs {
        append block "Content-Disposition: form-data; name=\"$name\"\r\n\r\n$value\r\n$boundary\r\n"
    }
    append block "--\r\n"
    tovSay $c "mime [string length $block]"
    if {$::tov(daemon)} {
        set lines [split [string range $block 0 end-1] "\n"]
        foreach line $lines {
            puts stdout "$c $line"
        }
        flush stdout
    } else {
        puts -nonewline stdout $block
        flush stdout
    }
}

# --- the daemon's lines ---------------------------------------------------------------

proc sockOpen {id} {
    set ::tov(daemon) 1
    set ::tov(client) $id
    set ::tovOpen($id) 1
    tovSeen $id
}

proc sockSelect {id} {
    set ::tov(client) $id
    tovSeen $id
}

proc sockClose {id} {
    set c $::tov(client)
    set ::tov(client) $id
    tovTaskDestroy
    set ::tov(client) $c
    unset -nocomplain ::tovOpen($id)
    tovSeen $id
    # The daemon, started by a runner, ends with its last runner unless
    # windows wait here for the user: it is told after every runner's end.
    if {[array size ::tovOpen] == 0} {
        tovHoldTell
    }
}

# The highest connection id of the daemon's lines read so far.
proc tovSeen {id} {
    if {[string is integer -strict $id] && $id > $::tov(seen)} {
        set ::tov(seen) $id
    }
}

# --- windows that outlive their runner ----------------------------------------------

# A report viewer and an error stop's message stay after their runner has
# ended, until the user closes them; while one is shown, the front end
# stays: under the daemon, "DAEMON_HOLD" and their count (with the last
# connection seen) tells the daemon, whenever no runner is connected;
# on the runner's standard streams, wish ends only once the last one is
# closed after the runner's end.
proc tovHold {w} {
    bind $w <Destroy> [list tovHeldGone %W $w]
}

proc tovHeldGone {destroyed w} {
    if {$destroyed eq $w} {
        after idle tovHeldChanged
    }
}

proc tovHeldCount {} {
    set n 0
    foreach w [winfo children .] {
        if {[string match .report* $w] || [string match .stop* $w]} {
            incr n
        }
    }
    return $n
}

proc tovHeldChanged {} {
    if {$::tov(daemon)} {
        if {[array size ::tovOpen] == 0} {
            tovHoldTell
        }
    } elseif {$::tov(inputEnded) && [tovHeldCount] == 0} {
        exit 0
    }
}

# Said only while no runner is connected: every runner up to the one
# named has ended.
proc tovHoldTell {} {
    puts stdout "DAEMON_HOLD [tovHeldCount] $::tov(seen)"
    flush stdout
}

# An error stop's message: the program has stopped; the window says why
# until the user closes it (Close, Return, Escape or the window manager).
proc tovErrorStop {task args} {
    set w .stop$::tov(client)
    destroy $w
    toplevel $w
    wm title $w "Program stopped"
    wm protocol $w WM_DELETE_WINDOW [list destroy $w]
    label $w.text -text [join $args "\n"] -justify left -anchor w -font $::tov(font) \
        -foreground red3 -padx 12 -pady 12
    button $w.close -text Close -command [list destroy $w]
    pack $w.text -side top -fill both -expand 1
    pack $w.close -side bottom -pady 6
    foreach key {Return Escape KP_Enter} {
        bind $w <$key> [list destroy $w]
    }
    tovHold $w
    focus $w.close
}

proc tovX11dExit {pid} {
    if {[regexp {^[0-9]+$} $pid]} {
        puts stdout "DAEMON_EXIT $pid"
        flush stdout
    }
}

# --- per-runner state ------------------------------------------------------------------

# The toplevel of the current runner, made when first needed. Every key
# typed in it goes to the runner (which edits the fields and moves in
# menus and lists itself); the break keeps Tk's own key handling (focus
# traversal) out.
proc tovTop {} {
    set c $::tov(client)
    set top .c$c
    if {![winfo exists $top]} {
        toplevel $top
        wm title $top "4GL"
        wm protocol $top WM_DELETE_WINDOW [list tovAnswerFor $c interrupt]
        frame $top.s -width [expr {80 * $::tov(cw)}] -height [expr {25 * $::tov(ch)}] -background gray92
        # The error line and the key buttons have their rows from the
        # start, empty while there is nothing to show, so that the window
        # keeps its size when they come and go.
        label $top.err -anchor w -font $::tov(font) -borderwidth 0 -padx 2 -pady 0
        frame $top.keys -height [tovButtonHeight]
        pack propagate $top.keys 0
        frame $top.bar
        label $top.bar.mode -anchor w -font $::tov(font)
        button $top.bar.intr -text Interrupt -command [list tovAnswerFor $c interrupt]
        pack $top.bar.intr -side right
        pack $top.bar.mode -side left -fill x -expand 1
        pack $top.s -side top
        pack $top.err -side top -fill x
        pack $top.keys -side top -fill x
        pack $top.bar -side top -fill x
        ErrorDestroy
        bind $top <KeyPress> "[list tovKey $c %K %A %s]; break"
        set ::tov($c,win) ""
        set ::tov($c,lines) 25
        set ::tov($c,cols) 80
        array set ::tov [list $c,pending 0 $c,waiting 0]
    }
    return $top
}

# The height of a key button (the row of key buttons is that high).
proc tovButtonHeight {} {
    if {![info exists ::tov(bh)]} {
        button .tovProbe -font $::tov(font) -padx 2 -pady 0 -text F1
        set ::tov(bh) [winfo reqheight .tovProbe]
        destroy .tovProbe
    }
    return $::tov(bh)
}

# An answer of runner c (from a key, a click, a button): a pull-down list
# it shows ends with it (the runner takes any answer as its end); the text
# of the field the front end edits goes first.
proc tovAnswerFor {c text} {
    destroy .c$c.pdm
    set text [tovLocalText $c $text]
    if {$text ne ""} {
        tovSay $c $text
    }
}

# An answer line of runner c. Each one is read by the runner in its turn
# (see "local editing"); an interrupt makes it drop what it has not read
# (through the daemon; over the standard streams it reads the interrupt).
proc tovSay {c text} {
    set saved $::tov(client)
    set ::tov(client) $c
    answer $text
    set ::tov(client) $saved
    tovSent $c [expr {$text ne "interrupt" ? 1 : $::tov(daemon) ? "" : 1}]
}

proc tovSent {c n} {
    if {[info exists ::tov($c,pending)]} {
        if {$n eq ""} {
            set ::tov($c,pending) 0
        } else {
            incr ::tov($c,pending) $n
        }
        set ::tov($c,waiting) 0
    }
}

proc tovTaskDestroy {} {
    set c $::tov(client)
    if {[winfo exists .c$c]} {
        destroy .c$c
    }
    array unset ::tov "$c,*"
    array unset ::tovGeom ".c$c.*"
    array unset ::tovFieldOf ".c$c.*"
    array unset ::tov ".c$c.*"
    array unset ::tovWin "$c,*"
}

# A key pressed in a runner's toplevel: its key name. A printable
# character goes as itself (a name of one character is that byte to the
# runner); the other keys by their key names, a letter with Control as
# "Control-" and the letter, a key with Alt as "Alt-" and its name. The
# runner ignores names it does not know.
proc tovKey {c keysym char state} {
    if {[regexp {^(Shift|Control|Alt|Meta|Super|Caps|Num|ISO)_} $keysym]} {
        return
    }
    if {($state & 4) && [string length $keysym] == 1} {
        set name "Control-[string tolower $keysym]"
    } elseif {$state & 8} {
        set name "Alt-$keysym"
    } elseif {[string length $char] == 1 && [scan $char %c] > 32 && [scan $char %c] <= 255 && [scan $char %c] != 127} {
        set name $char
    } elseif {[info exists ::tovKeyName($keysym)]} {
        set name $::tovKeyName($keysym)
    } else {
        set name $keysym
    }
    if {[winfo exists .c$c.pdm.l] && [tovPdmKey $c .c$c.pdm.l $keysym $name]} {
        return
    }
    set w [tovLocalField $c]
    if {$w ne "" && [tovLocalKey $c $w $keysym $name]} {
        return
    }
    tovAnswerFor $c "key $name"
}

# Keys whose names for the runner differ from the X key names.
array set tovKeyName {KP_Enter Return KP_Tab Tab Insert KEY_insert Help KEY_help}

# Key events of a field go to its toplevel's binding first, so that the
# field's own class bindings never edit or move by themselves.
proc tovKeysToRunner {w} {
    bindtags $w [list $w [winfo toplevel $w] [winfo class $w] all]
}

# An entry that is editable for Tk only so that Tk draws its insertion
# cursor: its keys go to the runner, and the mouse cannot change its text.
# Only the middle button is stopped here: the toplevel's key binding ends
# every key before the entry's class sees it, and a virtual event such as
# <<Cut>> bound here would take Control-x (and <<Paste>> Control-v) away
# from the runner.
proc tovRunnerEntry {w} {
    tovKeysToRunner $w
    foreach event {<Button-2> <ButtonRelease-2>} {
        bind $w $event break
    }
}

# The widget of a 4GL window of the current runner (the current window
# when name is empty).
proc tovWin {{name ""}} {
    set c $::tov(client)
    if {$name eq ""} {
        set name [tovCurrent]
    }
    if {![info exists ::tovWin($c,$name)]} {
        return ""
    }
    return $::tovWin($c,$name)
}

proc tovCurrent {} {
    set c $::tov(client)
    if {![info exists ::tov($c,win)]} {
        return ""
    }
    return $::tov($c,win)
}

# A widget path component for a name: no "." and a lower-case start.
proc tovPart {prefix name} {
    return $prefix[string map {. _ " " _} $name]
}

# A widget at line y and column x, h lines high and width columns wide
# when given (a text: one line high, as wide as it is).
proc tovPlace {w y x {h ""} {width ""}} {
    set opts [list -x [expr {$x * $::tov(cw)}] -y [expr {$y * $::tov(ch)}]]
    if {$h ne ""} {
        lappend opts -height [expr {$h * $::tov(ch)}]
    }
    if {$width ne ""} {
        lappend opts -width [expr {$width * $::tov(cw)}]
    }
    place $w {*}$opts
    set ::tovGeom($w) [list $y $x [expr {$width eq "" ? "" : $h}] $width]
}

# Colour and attribute bits as label options: reverse video is white text
# on a dark background of the colour.
proc tovAttr {color b r u n h} {
    set fg black
    if {[info exists ::tovColor($color)]} {
        set fg $::tovColor($color)
    }
    set bg gray92
    if {$r eq "1"} {
        set fg white
        set bg black
        if {[info exists ::tovReverse($color)]} {
            set bg $::tovReverse($color)
        }
    }
    set font $::tov(font)
    if {$h eq "1"} {
        set font $::tov(fontBold)
    }
    if {$u eq "1"} {
        set font $::tov(fontLine)
    }
    return [list -foreground $fg -background $bg -font $font]
}

# A text at (y, x) of widget parent, replacing one at the same place.
proc tovText {parent y x text color b r u n h} {
    if {$parent eq ""} {
        return
    }
    set w $parent.t${y}_$x
    if {![winfo exists $w]} {
        label $w -borderwidth 0 -padx 0 -pady 0
    }
    if {$n eq "1"} {
        set text [string repeat " " [string length $text]]
    }
    $w configure -text $text {*}[tovAttr $color $b $r $u $n $h]
    tovPlace $w $y $x 1
    raise $w
}

# --- connection and task -----------------------------------------------------------------

proc GuiConnect {args} {
    answer ok
}

proc GuiConfig {task {install ""} {resdir ""} args} {
    set c $::tov(client)
    set ::tov($c,task) $task
}

proc ScreenSize {lines cols args} {
    set top [tovTop]
    set c $::tov(client)
    set ::tov($c,lines) $lines
    set ::tov($c,cols) $cols
    $top.s configure -width [expr {$cols * $::tov(cw)}] -height [expr {$lines * $::tov(ch)}]
}

proc ScreenTitle {{title ""} args} {
    wm title [tovTop] $title
}

proc TaskOpen {task {window ""} {prog ""} args} {
    set top [tovTop]
    if {$prog ne ""} {
        wm title $top $prog
    }
    set ::tov($::tov(client),task) $task
}

proc TaskClose {args} {
    tovTaskDestroy
}

proc TaskConfigure {task key value args} {
    set ::tov($::tov(client),config,$key) $value
}

# The runner's toplevel comes up and takes the focus; within it the focus
# goes to a prompt's answer, else stays where it was (the field being
# edited). A prompt just made is not shown yet: Tk gives it the focus once
# it is, unless another widget is given the focus before.
proc TaskSelect {args} {
    set top [tovTop]
    raise $top
    if {[winfo exists $top.prompt.a]} {
        focus $top.prompt.a
    } else {
        focus [focus -lastfor $top]
    }
}

# The runner waits for a key (sent when gui.local.edit is set).
proc TaskWait {args} {
    tovLocalWait
}

proc TaskBell {args} {
    bell
}

proc TaskModeText {task {text ""} args} {
    [tovTop].bar.mode configure -text $text
}

proc TermSelect {args} {
}

proc Retrieve {task name args} {
    if {[info exists ::$name] && ![array exists ::$name]} {
        answer "retrieve [string map {\n { } \r { }} [set ::$name]]"
    } else {
        answer error
    }
}

# --- windows -----------------------------------------------------------------------------

proc WindowOpen {name y x h w {border 0} {color ""} args} {
    set top [tovTop]
    set c $::tov(client)
    if {[info exists ::tovWin($c,$name)]} {
        destroy $::tovWin($c,$name)
    }
    set f $top.s.[tovPart w_ $name]
    frame $f -background gray92
    tovPlace $f $y $x $h $w
    if {$border ne "0" && $border ne ""} {
        # The frame half a cell around the window's cells, where the
        # terminal draws the border; its texts keep their places.
        set px [expr {$::tov(cw) / 2}]
        set py [expr {$::tov(ch) / 2}]
        $f configure -borderwidth 1 -relief solid -padx $px -pady $py
        place $f -x [expr {$x * $::tov(cw) - $px - 1}] -y [expr {$y * $::tov(ch) - $py - 1}] \
            -width [expr {$w * $::tov(cw) + 2 * $px + 2}] -height [expr {$h * $::tov(ch) + 2 * $py + 2}]
    }
    raise $f
    set ::tovWin($c,$name) $f
    set ::tov($c,win) $name
}

proc WindowSelect {name args} {
    set c $::tov(client)
    if {[info exists ::tovWin($c,$name)]} {
        set ::tov($c,win) $name
        raise $::tovWin($c,$name)
    }
}

proc WindowClose {name args} {
    set c $::tov(client)
    if {[info exists ::tovWin($c,$name)]} {
        destroy $::tovWin($c,$name)
        unset ::tovWin($c,$name)
    }
    if {[tovCurrent] eq $name} {
        set ::tov($c,win) ""
    }
}

proc WindowClear {name args} {
    set w [tovWin $name]
    if {$w ne ""} {
        foreach child [winfo children $w] {
            destroy $child
        }
    }
}

# --- texts, lines and boxes ----------------------------------------------------------------

proc DisplayAt {y x text {color White} {b 0} {r 0} {u 0} {n 0} {h 0} args} {
    tovText [tovWin] $y $x $text $color $b $r $u $n $h
}

proc DisplayLabel {y x text {color White} {b 0} {r 0} {u 0} {n 0} {h 0} args} {
    tovText [tovWin] $y $x $text $color $b $r $u $n $h
}

proc DisplayComment {y text {color White} {b 0} {r 0} {u 0} {n 0} {h 0} args} {
    tovLine comment $y $text $color $b $r $u $n $h
}

proc DisplayMessage {y text {color White} {b 0} {r 0} {u 0} {n 0} {h 0} args} {
    tovLine message $y $text $color $b $r $u $n $h
}

# A whole line of the current window (comment or message).
proc tovLine {kind y text color b r u n h} {
    set p [tovWin]
    if {$p eq ""} {
        return
    }
    set w $p.$kind
    if {![winfo exists $w]} {
        label $w -borderwidth 0 -padx 0 -pady 0 -anchor w
    }
    $w configure -text $text {*}[tovAttr $color $b $r $u $n $h]
    tovPlace $w $y 0 1
    raise $w
}

# The error line is shown below the screen while there is an error; its
# row stays (empty) when there is none.
proc DisplayError {y x text {color Red} {b 0} {r 0} {u 0} {n 0} {h 0} args} {
    set top [tovTop]
    $top.err configure -text $text {*}[tovAttr $color $b $r $u $n $h]
}

proc ErrorDestroy {args} {
    set top [tovTop]
    $top.err configure -text "" -background [$top cget -background] -font $::tov(font)
}

proc ClearToEol {y x args} {
    set p [tovWin]
    if {$p eq ""} {
        return
    }
    foreach w [winfo children $p] {
        if {[info exists ::tovGeom($w)] && [lindex $::tovGeom($w) 0] == $y && [lindex $::tovGeom($w) 1] >= $x && [winfo class $w] eq "Label"} {
            destroy $w
        }
    }
}

proc DisplayLine {y x len args} {
    set p [tovWin]
    if {$p eq ""} {
        return
    }
    set w $p.line${y}_$x
    if {![winfo exists $w]} {
        frame $w -height 1 -background black
    }
    place $w -x [expr {$x * $::tov(cw)}] -y [expr {$y * $::tov(ch) + $::tov(ch) / 2}] -width [expr {$len * $::tov(cw)}] -height 1
    set ::tovGeom($w) [list $y $x 0 $len]
}

proc DisplayBox {y x h w {color ""} args} {
    set p [tovWin]
    if {$p eq ""} {
        return
    }
    set b $p.box${y}_$x
    if {![winfo exists $b]} {
        frame $b -borderwidth 1 -relief solid -background gray92
    }
    tovPlace $b $y $x $h $w
    lower $b
}

# --- forms -----------------------------------------------------------------------------------

# A form shown in the current window from line y on: what stood on
# those lines before (texts, fields, lists, lines and boxes of a form
# shown earlier) goes, as on the terminal; the window's menu and its
# comment and message lines stay.
proc FormDisplay {name {screen ""} {y 0} {w 0} {h 0} args} {
    set p [tovWin]
    if {$p eq ""} {
        return
    }
    if {[string is integer -strict $y]} {
        foreach child [winfo children $p] {
            if {[regexp {^(t|f_|s_|line|box)} [winfo name $child]] && [info exists ::tovGeom($child)] &&
                [lindex $::tovGeom($child) 0] >= $y} {
                destroy $child
                unset -nocomplain ::tovGeom($child)
            }
        }
    }
    set ::tov($::tov(client),form) $name
    set f $p.form
    if {![winfo exists $f]} {
        frame $f -background gray92
    }
    tovPlace $f $y 0 $h $w
    lower $f
}

proc FormSelect {args} {
}

# --- entry fields and lists --------------------------------------------------------------------

proc tovField {name} {
    set p [tovWin]
    if {$p eq ""} {
        return ""
    }
    return $p.[tovPart f_ $name]
}

# A field row's front-end name is the field's name, "_" and the row's
# line; rows of one field are told apart by that line.
proc tovFieldName {name} {
    regsub {_-?[0-9]+$} $name "" field
    return $field
}

# A field row. Its text lies on the row's cells: the field's frame and
# focus ring stand in the delimiter cells around it. Made again (a form
# shown anew), it is as a new one: blank, not enabled, not current, with
# the attributes sent now.
#
# The field is editable for Tk only so that Tk draws its insertion cursor:
# its keys go to the toplevel's binding first, which sends them to the
# runner (the runner edits and sends the text back, unless the field is
# edited here, see "local editing"), and the ways of changing the text with
# the mouse are cut off here.
proc EntryCreate {name y x len {widget ""} {color White} {b 0} {r 0} {u 0} {n 0} {h 0} args} {
    set w [tovField $name]
    if {$w eq ""} {
        return
    }
    if {![winfo exists $w]} {
        entry $w -borderwidth 1 -relief sunken -highlightthickness 1 -highlightcolor blue3 \
            -highlightbackground gray92 -insertofftime 0 -insertwidth 2 -exportselection 0
        tovRunnerEntry $w
        bind $w <Button-1> {%W icursor @%x; break}
        bind $w <ButtonRelease-1> [list tovFieldClick $::tov(client) %W]
        bind $w <Destroy> [list unset -nocomplain ::tovFieldOf(%W)]
        set ::tovFieldOf($w) [tovFieldName $name]
    }
    $w configure -width $len
    tovEntrySet $w ""
    array set ::tov [list $w,name $name $w,look [list $color $b $r $u $n $h] $w,active 0 \
        $w,mode 0 $w,status "" $w,cap 0]
    tovMarkCurrent $w 0
    tovPlace $w $y $x
    set i $::tov(fi)
    place $w -x [expr {max(0, $x * $::tov(cw) - $i)}] -y [expr {$y * $::tov(ch)}] \
        -width [expr {$len * $::tov(cw) + 2 * $i}] -height $::tov(ch)
}

# A field's colours and font: the attribute's colour on a light background
# (white while the field is enabled, grey otherwise, light yellow while it
# is the current one); in reverse video white text on the attribute's dark
# colour in every state (the current field has its ring and cursor).
proc tovFieldLook {w} {
    if {![info exists ::tov($w,look)]} {
        return
    }
    lassign $::tov($w,look) color b r u n h
    array set look [tovAttr $color $b $r $u $n $h]
    if {$r ne "1"} {
        if {[info exists ::tov($w,current)] && $::tov($w,current)} {
            set look(-background) lightyellow
        } elseif {$::tov($w,active)} {
            set look(-background) white
        } else {
            set look(-background) gray85
        }
    }
    $w configure -foreground $look(-foreground) -background $look(-background) \
        -insertbackground $look(-foreground) -font $look(-font)
}

# The current field of a runner (the one whose cursor the runner sent
# last) has a dark ring and the focus, so that Tk draws its cursor. A
# field that is no longer current gives the focus back to its toplevel:
# it shows neither ring nor cursor (a menu after an INPUT must not look
# as if its last field could still be edited).
proc tovMarkCurrent {w on} {
    set c $::tov(client)
    if {$on} {
        if {[info exists ::tov($c,current)] && $::tov($c,current) ne $w &&
            [winfo exists $::tov($c,current)]} {
            tovMarkCurrent $::tov($c,current) 0
        }
        if {![info exists ::tov($w,current)] || !$::tov($w,current)} {
            set ::tov($w,insert) 0
        }
        set ::tov($c,current) $w
        set ::tov($w,current) 1
        $w configure -highlightbackground blue3
        tovFieldLook $w
        focus $w
        return
    }
    set ::tov($w,current) 0
    if {[info exists ::tov($c,current)] && $::tov($c,current) eq $w} {
        unset ::tov($c,current)
    }
    $w configure -highlightbackground gray92
    tovFieldLook $w
    if {[focus -displayof $w] eq $w} {
        focus [winfo toplevel $w]
    }
}

# A click in a field row: "nextfield", the field's place (below), then
# the cursor position that the click set. The focus stays where the
# runner put it (it may refuse the field).
proc tovFieldClick {c w} {
    if {[tovLocalField $c] eq $w} {
        return  ;# the cursor is placed here
    }
    tovAnswerFor $c "nextfield [tovFieldPlace $w] [$w index insert]"
}

# A field row's place for the runner: the field's name, its column and the
# row's place among the field's rows (from 0) joined by "_".
proc tovFieldPlace {w} {
    set field $::tovFieldOf($w)
    set lines {}
    foreach sibling [winfo children [winfo parent $w]] {
        if {[info exists ::tovFieldOf($sibling)] && $::tovFieldOf($sibling) eq $field} {
            lappend lines [lindex $::tovGeom($sibling) 0]
        }
    }
    set row [lsearch -exact [lsort -integer $lines] [lindex $::tovGeom($w) 0]]
    return "${field}_[lindex $::tovGeom($w) 1]_$row"
}

# A field's text from the runner (what the runner holds for it).
proc tovEntrySet {w text} {
    set state [$w cget -state]
    $w configure -state normal
    $w delete 0 end
    $w insert 0 $text
    $w configure -state $state
    set ::tov($w,value) $text
}

proc EntrySet {name {text ""} args} {
    set w [tovField $name]
    if {$w ne "" && [winfo exists $w]} {
        tovEntrySet $w $text
    }
}

# An enabled field (one the statement uses) is white, the others grey.
# The mode the field is enabled in (1 input, 2 display, 3 query), its
# status (a type letter, "A" for AUTONEXT, the shift "U" or "D", a blank,
# the PICTURE; empty when the front end must not edit it itself) and the
# number of characters it holds tell whether it is edited here.
proc EntryActivate {name {state Active} {mode ""} {status ""} {capacity 0} args} {
    set w [tovField $name]
    if {$w ne "" && [winfo exists $w]} {
        set active [expr {$state eq "Active"}]
        if {$mode eq ""} {
            set mode $active
        }
        array set ::tov [list $w,active $active $w,mode $mode $w,status $status \
            $w,cap [expr {[string is integer -strict $capacity] ? $capacity : 0}]]
        if {!$active || ![info exists ::tov($w,current)] || !$::tov($w,current)} {
            tovMarkCurrent $w 0
        }
    }
}

proc EntryConfigure {name {color White} {b 0} {r 0} {u 0} {n 0} {h 0} args} {
    set w [tovField $name]
    if {$w ne "" && [winfo exists $w]} {
        set ::tov($w,look) [list $color $b $r $u $n $h]
        tovFieldLook $w
    }
}

proc EntryCursor {name {pos 0} args} {
    set w [tovField $name]
    if {$w ne "" && [winfo exists $w]} {
        tovMarkCurrent $w 1
        $w icursor $pos
    }
}

# The current field has the focus (its cursor shows).
proc EntrySelect {name {state Active} args} {
    set w [tovField $name]
    if {$w ne "" && [winfo exists $w]} {
        tovMarkCurrent $w [expr {$state eq "Active"}]
    }
}

# --- local editing ---------------------------------------------------------------------

# With the resource gui.local.edit set (TaskConfigure "local.edit"), the
# runner says before each key it reads that it waits for one (TaskWait),
# and takes the text of the field being edited from clientEdit and mime
# answers as if it had been typed. While the runner waits, the front end
# then edits the current field itself: characters, BackSpace, Delete,
# Control-A, Control-D, Control-X and the arrows within the text change
# only the field; any other key goes to the runner after the field's
# changed text, in one multipart block. The field is edited as the
# runner edits it: a character replaces the one at the cursor, or in
# insert mode (Control-A, until the field is left) moves the rest right.
# Answers the runner has not read yet make it busy: until it waits again
# (one TaskWait for each answer sent), keys go to it one by one as
# without local editing, so that nothing typed ahead is lost or lands in
# another field.
#
# Fields edited here: enabled for input or a query, with a status (the
# runner sends none for the fields a front end must leave to it: word
# wrap, invisible, large objects, "-nolocaledit") and without a PICTURE.

# The field of runner c that the front end edits now, or "".
proc tovLocalField {c} {
    if {![info exists ::tov($c,config,local.edit)] ||
        ![string is integer -strict $::tov($c,config,local.edit)] ||
        $::tov($c,config,local.edit) == 0 || !$::tov($c,waiting) ||
        ![info exists ::tov($c,current)]} {
        return ""
    }
    set w $::tov($c,current)
    if {![winfo exists $w] || $::tov($w,mode) ni {1 3} || $::tov($w,status) eq "" ||
        [string length $::tov($w,status)] > 4 || $::tov($w,cap) <= 0} {
        return ""
    }
    return $w
}

# A TaskWait: the runner read one more answer and waits for the next; it
# waits for a new one once it read all that were sent.
proc tovLocalWait {} {
    set c $::tov(client)
    if {![info exists ::tov($c,pending)]} {
        return
    }
    if {$::tov($c,pending) > 0} {
        incr ::tov($c,pending) -1
    }
    if {$::tov($c,pending) == 0} {
        set ::tov($c,waiting) 1
    }
}

# A key of runner c edited in its field w: 1 when it was, 0 when it goes
# to the runner. name is the key's name for the runner.
proc tovLocalKey {c w keysym name} {
    set text [$w get]
    set at [$w index insert]
    set len [string length $text]
    set cap $::tov($w,cap)
    switch -- $keysym {
        BackSpace {
            if {$at > 0} {
                $w delete [expr {$at - 1}]
            }
            return 1
        }
        Delete {
            $w delete insert
            return 1
        }
        Left {
            if {$at == 0} {
                tovLocalEdge $c $w $name
            } else {
                $w icursor [expr {$at - 1}]
            }
            return 1
        }
        Right {
            # At the end of the text the runner enters a blank there, and
            # goes to the next field when the field is full.
            if {$at < $len} {
                $w icursor [expr {$at + 1}]
            } elseif {$len < $cap && ![tovLocalAutonext $w $at]} {
                $w insert insert " "
            } else {
                tovLocalEdge $c $w $name
            }
            return 1
        }
    }
    if {$name eq "Control-a"} {
        set ::tov($w,insert) [expr {!$::tov($w,insert)}]
        return 1
    }
    if {$name eq "Control-d"} {
        $w delete insert end
        return 1
    }
    if {$name eq "Control-x"} {
        $w delete insert
        return 1
    }
    set char $name
    if {$name eq "space"} {
        set char " "
    } elseif {[string length $name] != 1} {
        return 0
    }
    if {$at >= $cap} {
        bell
    } elseif {[tovLocalAutonext $w $at]} {
        # The character that fills an AUTONEXT field: the runner enters it
        # and goes on to the next field.
        tovLocalEdge $c $w $name
    } else {
        switch -- [string index $::tov($w,status) 2] {
            U {set char [string toupper $char]}
            D {set char [string tolower $char]}
        }
        # As the runner's editor: a character replaces the one at the
        # cursor; in insert mode (Control-A) it moves the rest right, the
        # last character falling off at the field's end.
        if {$::tov($w,insert)} {
            $w insert $at $char
            $w delete $cap end
        } else {
            $w delete $at
            $w insert $at $char
        }
    }
    return 1
}

# Whether a character entered at position at fills AUTONEXT field w.
proc tovLocalAutonext {w at} {
    return [expr {[string index $::tov($w,status) 1] eq "A" && $at + 1 >= $::tov($w,cap)}]
}

# A key that the runner must handle at the cursor (it may leave the
# field there): the changed text, the cursor (a click on the field) and
# the key.
proc tovLocalEdge {c w name} {
    set place [tovFieldPlace $w]
    tovAnswerFor $c "nextfield $place [$w index insert]"
    tovAnswerFor $c "key $name"
}

# Before an answer of runner c: the text changed in the field it edits
# goes first. With a key, text and key go in one multipart block; the
# interrupt (the Interrupt button, or the interrupt key Control-C) drops
# the change instead, as the runner does, which then shows the field as it
# was. Returns the answer still to send ("" when it went with the text).
proc tovLocalText {c text} {
    set w [tovLocalField $c]
    if {$w eq ""} {
        return $text
    }
    set value [$w get]
    if {$value eq $::tov($w,value)} {
        return $text
    }
    if {$text in {interrupt {key Control-c}}} {
        tovEntrySet $w $::tov($w,value)
        return $text
    }
    set ::tov($w,value) $value
    set field "f$::tov($w,name)"
    if {[regexp {^key ([^ ]+)$} $text -> key]} {
        tovMimeAnswer $c [list $field $value b$key ""]
        return ""
    }
    if {[regexp {[\r\n]} $value]} {
        tovMimeAnswer $c [list $field $value]
    } else {
        tovSay $c "clientEdit $::tov($w,name) $value"
    }
    return $text
}

# A field of several rows as a list. The runner moves its highlight: a
# click only tells it the row (Tk's own selection by click and drag is
# left out).
proc ListCreate {name y x len {rows 1} args} {
    set w [tovField $name]
    if {$w eq ""} {
        return
    }
    if {![winfo exists $w]} {
        listbox $w -font $::tov(font) -exportselection 0 -activestyle none -borderwidth 1 -relief sunken -highlightthickness 0 -background gray85
        tovKeysToRunner $w
        foreach event {<Button-1> <B1-Motion> <B1-Leave>} {
            bind $w $event break
        }
        bind $w <ButtonRelease-1> [list tovListClick $::tov(client) $name %W %y]
    }
    # Made again, it is as a new one: no rows, none highlighted, not
    # enabled.
    $w delete 0 end
    $w configure -width $len -height $rows -background gray85
    tovPlace $w $y $x
}

# A click on a row of a list: "nextfield" with the row's place in the list
# (from 0) and the cursor at 0.
proc tovListClick {c name w y} {
    set i [$w nearest $y]
    tovAnswerFor $c "nextfield [tovFieldName $name]_[lindex $::tovGeom($w) 1]_$i 0"
}

# A row's new text; a highlighted row stays highlighted.
proc ListSet {name i {text ""} args} {
    set w [tovField $name]
    if {$w ne "" && [winfo exists $w] && [string is integer -strict $i] && $i >= 0} {
        while {[$w size] <= $i} {
            $w insert end ""
        }
        set selected [$w selection includes $i]
        $w delete $i
        $w insert $i $text
        if {$selected} {
            $w selection set $i
        }
    }
}

proc ListActivate {name {state Active} args} {
    set w [tovField $name]
    if {$w ne "" && [winfo exists $w]} {
        $w configure -background [expr {$state eq "Active" ? "white" : "gray85"}]
    }
}

proc ListSelect {name i args} {
    set w [tovField $name]
    if {$w ne "" && [winfo exists $w]} {
        $w selection clear 0 end
        $w selection set $i
    }
}

proc ListCursor {name i args} {
    ListSelect $name $i
}

# The rows move down by n (up for a negative n): the runner sends only
# the rows that scroll in. The highlight stays on its line.
proc ListScroll {name {n 0} args} {
    set w [tovField $name]
    if {$w eq "" || ![winfo exists $w] || ![string is integer -strict $n] || $n == 0} {
        return
    }
    set size [$w size]
    set rows [$w get 0 end]
    set blank [lrepeat [expr {min(abs($n), $size)}] ""]
    if {$n > 0} {
        set rows [concat $blank [lrange $rows 0 end-$n]]
    } else {
        set rows [concat [lrange $rows [expr {-$n}] end] $blank]
    }
    set selected [$w curselection]
    $w delete 0 end
    $w insert end {*}[lrange $rows 0 [expr {$size - 1}]]
    foreach i $selected {
        $w selection set $i
    }
}

# The scroll bar of a screen array: its name, the kind of its fields, its
# line, column and height. It stands right of the array's fields.
proc ScrollBarCreate {name {kind ""} {y 0} {x 0} {h 1} args} {
    set p [tovWin]
    if {$p eq ""} {
        return
    }
    set w $p.[tovPart s_ $name]
    if {![winfo exists $w]} {
        scrollbar $w -orient vertical -command [list tovScroll $::tov(client) $w]
    }
    set right [expr {$x * $::tov(cw)}]
    foreach f [winfo children $p] {
        if {[winfo class $f] in {Entry Listbox} && [info exists ::tovGeom($f)]} {
            lassign $::tovGeom($f) fy fx
            if {$fy >= $y && $fy < $y + $h && $fx >= $x} {
                set right [expr {max($right, $fx * $::tov(cw) + [winfo reqwidth $f])}]
            }
        }
    }
    place $w -x [expr {$right + 2}] -y [expr {$y * $::tov(ch)}] -height [expr {$h * $::tov(ch)}]
    set ::tovGeom($w) [list $y $x $h 1]
    array set ::tov [list $w,page $h $w,rows 1 $w,offset 0]
}

# The array's rows, the rows shown and the first row shown (from 0). A
# DISPLAY ARRAY sends 1 as the first number and its row count as the
# second: the larger of the two is the row count; the array's height
# is the rows shown at once.
proc ScrollBarConfigure {name {total 1} {shown 1} {offset 0} args} {
    set p [tovWin]
    set w $p.[tovPart s_ $name]
    if {$p eq "" || ![winfo exists $w]} {
        return
    }
    set rows [expr {max($total, $shown, 1)}]
    array set ::tov [list $w,rows $rows $w,offset $offset]
    $w set [expr {double($offset) / $rows}] [expr {min(1.0, double($offset + $::tov($w,page)) / $rows)}]
}

# The scroll bar moved: "arraygoto" and the first row to show. Arrows and
# page clicks go one row or one page from the row shown, also past the
# ends (the runner refuses those with its message); a drag stays within
# the rows.
proc tovScroll {c w op args} {
    set rows $::tov($w,rows)
    set page $::tov($w,page)
    set offset $::tov($w,offset)
    if {$op eq "moveto"} {
        set row [expr {round([lindex $args 0] * $rows)}]
        set row [expr {max(0, min($row, $rows - $page))}]
        if {$row == $offset} {
            return
        }
    } elseif {$op eq "scroll" && [lindex $args 1] eq "pages"} {
        set row [expr {$offset + [lindex $args 0] * $page}]
    } elseif {$op eq "scroll"} {
        set row [expr {$offset + [lindex $args 0]}]
    } else {
        return
    }
    tovAnswerFor $c "arraygoto $row"
}

proc ScrollBarDestroy {name args} {
    set p [tovWin]
    if {$p ne ""} {
        destroy $p.[tovPart s_ $name]
    }
}

# --- menus and key buttons ---------------------------------------------------------------------

# A menu of the current window, named by its title: its options, by
# event number, follow in MenuFieldCreate; MenuFieldSelect,
# MenuFieldChoose and MenuFieldCreate name no menu and go to the menu
# made or activated last. Style "H" shows the options in a row, "V" in
# a column; the highlighted option (at first the one of the event
# current) has its comment below them.
proc MenuCreate {title {style H} {y 0} {current -1} args} {
    set p [tovWin]
    if {$p eq ""} {
        return
    }
    set m $p.[tovPart m_ $title]
    destroy $m
    frame $m -background gray92
    frame $m.o -background gray92
    label $m.o.title -text $title -font $::tov(fontBold) -background gray92 -borderwidth 0 -padx 0 -pady 0
    label $m.comment -font $::tov(font) -background gray92 -anchor w -borderwidth 0 -padx 0 -pady 0
    set c $::tov(client)
    foreach {more way} {less -1 more 1} {
        button $m.o.$more -text "..." -font $::tov(font) -relief flat -borderwidth 1 \
            -highlightthickness 0 -padx 2 -pady 0 -background gray92 -activebackground gray80 \
            -command [list tovMenuPage $c $m $way]
    }
    tovPlace $m $y 0
    raise $m
    set ::tov($c,menu) $m
    array set ::tov [list $m,style $style $m,active 0 $m,current $current]
    tovMenuLayout $m
}

# The options of a menu, in the order they came.
proc tovMenuOptions {m} {
    return [lsearch -all -inline -regexp [winfo children $m.o] {\.o[0-9]+$}]
}

# A menu's lines: its title and options in one line (style "H") or one
# under the other ("V"), then the comment line; each one line high.
# Options that do not fit in the window (a row wider than it, a column
# longer than its lines below the menu line) are shown in pages, as the
# terminal does: the page of the highlighted option, with "..." where
# more options lie before or after it (a click on it goes there).
proc tovMenuLayout {m} {
    set ch $::tov(ch)
    set gap $::tov(cw)
    set window {}
    if {[info exists ::tovGeom([winfo parent $m])]} {
        set window $::tovGeom([winfo parent $m])
    }
    set options [tovMenuOptions $m]
    set vertical [expr {$::tov($m,style) eq "V"}]
    if {$vertical} {
        # Lines for the title, "..." and the options; the comment line
        # takes the last one.
        set lines [lindex $window 2]
        set y [lindex $::tovGeom($m) 0]
        set limit [expr {$lines eq "" ? 1e9 : $lines - $y - 1}]
        set sizes [lrepeat [llength $options] 1]
        set pages [tovMenuPages $options $sizes $limit 1 1]
    } else {
        set cols [lindex $window 3]
        set limit [expr {$cols eq "" ? 1e9 : $cols * $::tov(cw)}]
        set sizes {}
        foreach o $options {
            lappend sizes [expr {[winfo reqwidth $o] + $gap}]
        }
        set pages [tovMenuPages $options $sizes $limit [expr {[winfo reqwidth $m.o.title] + $gap}] \
            [expr {[winfo reqwidth $m.o.more] + $gap}]]
    }
    set page 0
    foreach p $pages {
        if {"$m.o.o$::tov($m,current)" in $p} {
            set page [lsearch -exact $pages $p]
        }
    }
    set ::tov($m,pages) $pages
    set ::tov($m,page) $page
    set shown [list $m.o.title]
    if {$page > 0} {
        lappend shown $m.o.less
    }
    lappend shown {*}[lindex $pages $page]
    if {$page < [llength $pages] - 1} {
        lappend shown $m.o.more
    }
    set x 0
    set row 0
    set wide 0
    foreach o $shown {
        place $o -x $x -y [expr {$row * $ch}] -height $ch
        if {$vertical} {
            incr row
            set wide [expr {max($wide, [winfo reqwidth $o])}]
        } else {
            incr x [expr {[winfo reqwidth $o] + $gap}]
            set wide $x
        }
    }
    set rows [expr {$vertical ? $row : 1}]
    # Only what leaves the menu is taken off: an option that stays is not
    # mapped anew.
    foreach o [winfo children $m.o] {
        if {$o ni $shown} {
            place forget $o
        }
    }
    if {[lindex $window 3] ne ""} {
        set wide [expr {max($wide, [lindex $window 3] * $::tov(cw))}]
    }
    place $m.o -x 0 -y 0 -width $wide -height [expr {$rows * $ch}]
    place $m.comment -x 0 -y [expr {$rows * $ch}] -width $wide -height $ch
    place $m -width $wide -height [expr {($rows + 1) * $ch}]
}

# The pages of options within limit: pixels of a row, or lines of a
# column; sizes holds the options' sizes, title and dots those of the
# title and of "...". Each page starts after the title (and after "..."
# when options lie before it); a page that does not hold the rest keeps
# room for "..." after it. Every page holds at least one option.
proc tovMenuPages {options sizes limit title dots} {
    set pages {}
    while {[llength $options] > 0} {
        set x [expr {$title + ([llength $pages] > 0 ? $dots : 0)}]
        set rest [tcl::mathop::+ {*}$sizes]
        set end [expr {$x + $rest <= $limit ? $limit : $limit - $dots}]
        set page {}
        foreach o $options w $sizes {
            if {[llength $page] > 0 && $x + $w > $end} {
                break
            }
            lappend page $o
            incr x $w
        }
        lappend pages $page
        set options [lrange $options [llength $page] end]
        set sizes [lrange $sizes [llength $page] end]
    }
    if {$pages eq ""} {
        set pages [list {}]
    }
    return $pages
}

# A click on "...": the highlight goes to the first option of the next
# page, or the last of the page before, while the runner waits in the
# menu (which then shows that option's page).
proc tovMenuPage {c m way} {
    if {![winfo exists $m] || !$::tov($m,active)} {
        return
    }
    set page [lindex $::tov($m,pages) [expr {$::tov($m,page) + $way}]]
    if {$page eq ""} {
        return
    }
    set o [lindex $page [expr {$way > 0 ? 0 : "end"}]]
    tovAnswerFor $c "menuenter [string range [winfo name $o] 1 end]"
}

# The menu last made or activated, or "" when it is gone.
proc tovMenu {} {
    set c $::tov(client)
    if {![info exists ::tov($c,menu)] || ![winfo exists $::tov($c,menu)]} {
        return ""
    }
    return $::tov($c,menu)
}

# An option: its text, the menu's style, its event, its help number and
# its comment. A click chooses it ("nextoption" and the event); the
# pointer moved onto it moves the highlight there ("menuenter") while the
# runner waits in the menu. An option that a new page shows under the
# resting pointer is not taken for one the user pointed at: after a click
# on "..." the highlight stays where the page change put it.
proc MenuFieldCreate {text {style H} {event 0} {help 0} {comment ""} args} {
    set m [tovMenu]
    if {$m eq "" || ![string is integer -strict $event]} {
        return
    }
    set c $::tov(client)
    set b $m.o.o$event
    destroy $b
    button $b -text $text -font $::tov(font) -relief flat -borderwidth 1 -highlightthickness 0 \
        -padx 2 -pady 0 -background gray92 -foreground black -activebackground gray80 \
        -command [list tovMenuChoose $c $m $event]
    bind $b <Motion> [list tovMenuPointer $c $m $event]
    bind $b <Leave> [list unset -nocomplain ::tov($m,pointer)]
    set ::tov($b,comment) $comment
    tovMenuLayout $m
    if {$event == $::tov($m,current)} {
        MenuFieldSelect $text $event
    }
}

# A click on an option chooses it while the runner waits in the menu;
# while an option's commands run it does nothing.
proc tovMenuChoose {c m event} {
    if {[winfo exists $m] && $::tov($m,active)} {
        tovAnswerFor $c "nextoption $event"
    }
}

# The pointer moved in an option: the highlight goes there once, when
# the pointer came to it.
proc tovMenuPointer {c m event} {
    if {![winfo exists $m] || !$::tov($m,active) ||
        ([info exists ::tov($m,pointer)] && $::tov($m,pointer) == $event)} {
        return
    }
    set ::tov($m,pointer) $event
    if {$::tov($m,current) != $event} {
        tovAnswerFor $c "menuenter $event"
    }
}

proc MenuFieldSelect {text {event 0} args} {
    set m [tovMenu]
    if {$m eq ""} {
        return
    }
    set ::tov($m,current) $event
    tovMenuLayout $m
    foreach o [winfo children $m.o] {
        if {[winfo class $o] eq "Button"} {
            $o configure -relief flat -background gray92 -foreground black -activebackground gray80 \
                -activeforeground black
        }
    }
    set b $m.o.o$event
    if {[winfo exists $b]} {
        $b configure -relief sunken -background blue3 -foreground white -activebackground blue3 \
            -activeforeground white
        $m.comment configure -text $::tov($b,comment)
    }
}

proc MenuFieldChoose {text {event 0} args} {
    MenuFieldSelect $text $event
}

# "Active" while the runner waits in the menu: the options can be
# clicked; "Normal" while an option's commands run. The options look
# the same in both (a user must not read them as disabled).
proc MenuActivate {title {state Active} args} {
    set p [tovWin]
    if {$p eq ""} {
        return
    }
    set m $p.[tovPart m_ $title]
    if {![winfo exists $m]} {
        return
    }
    set ::tov($::tov(client),menu) $m
    set ::tov($m,active) [expr {$state eq "Active"}]
}

proc MenuDestroy {title args} {
    set p [tovWin]
    if {$p ne ""} {
        destroy $p.[tovPart m_ $title]
    }
}

proc ButtonFrameCreate {args} {
    set f [tovTop].keys
    foreach b [winfo children $f] {
        destroy $b
    }
}

proc ButtonFrameDestroy {args} {
    ButtonFrameCreate
}

proc ButtonFrameSeparate {args} {
    set f [tovTop].keys
    set i [llength [winfo children $f]]
    frame $f.sep$i -width 8
    pack $f.sep$i -side left
}

proc ButtonCreate {key {text ""} args} {
    set f [tovTop].keys
    set b $f.[tovPart k_ $key]
    if {![winfo exists $b]} {
        button $b -font $::tov(font) -padx 2 -pady 0 -command [list tovAnswerFor $::tov(client) "key $key"]
        pack $b -side left
    }
    $b configure -text $text
}

proc ButtonSet {key {text ""} args} {
    ButtonCreate $key $text
}

# --- PROMPT, pull-down lists and the query editor ----------------------------------------------

# A prompt: its kind, its line in the current window, the question, the
# answer's text, cursor and width. It stands on that line, over what the
# window shows there, as on the terminal: the toplevel keeps its size.
# The answer has the focus and shows its cursor where the runner puts it,
# as a field being edited does; the runner edits it (a click does
# nothing).
proc PromptCreate {{kind PromptEdit} {y 0} {question ""} {text ""} {cursor 0} {width 1} args} {
    set top [tovTop]
    set f $top.prompt
    destroy $f
    frame $f -background gray92
    label $f.q -font $::tov(font) -text $question -background gray92 -borderwidth 0 -padx 0 -pady 0
    entry $f.a -font $::tov(font) -background white -borderwidth 1 -highlightthickness 0 \
        -insertofftime 0 -insertwidth 2 -exportselection 0
    tovRunnerEntry $f.a
    foreach event {<Button-1> <B1-Motion>} {
        bind $f.a $event break
    }
    if {[string is integer -strict $width] && $width > 0} {
        $f.a configure -width $width
    }
    pack $f.q $f.a -side left
    set p [tovWin]
    if {$p ne "" && [string is integer -strict $y]} {
        place $f -in $p -x 0 -y [expr {$y * $::tov(ch)}] -relwidth 1 -height $::tov(ch)
    } else {
        place $f -in $top.s -x 0 -rely 1.0 -anchor sw -relwidth 1 -height $::tov(ch)
    }
    raise $f
    focus $f.a
    PromptSet $text $cursor
}

proc PromptSet {{text ""} {cursor 0} args} {
    set f [tovTop].prompt
    if {[winfo exists $f]} {
        tovEntrySet $f.a $text
        $f.a icursor $cursor
    }
}

proc PromptDestroy {args} {
    set top [tovTop]
    if {[focus -displayof $top] eq "$top.prompt.a"} {
        focus $top
    }
    destroy $top.prompt
}

# A pull-down list: its rows, a scroll bar when they are more than it
# shows at once, the first row highlighted. Its keys come through the
# toplevel's binding as all keys do (see tovPdmKey); a click highlights a
# row, a double click chooses it. The runner takes any answer as the
# list's end (see tovAnswerFor).
proc PdmCreate {args} {
    set top [tovTop]
    set f $top.pdm
    destroy $f
    frame $f -borderwidth 1 -relief solid
    set w $f.l
    listbox $w -font $::tov(font) -exportselection 0 -activestyle none -width 0 \
        -height [expr {min(max([llength $args], 1), 10)}] -yscrollcommand [list $f.sb set] \
        -selectbackground blue3 -selectforeground white
    scrollbar $f.sb -orient vertical -command [list $w yview]
    foreach row $args {
        $w insert end $row
    }
    pack $w -side left -fill both -expand 1
    if {[llength $args] > 10} {
        pack $f.sb -side right -fill y
    }
    bindtags $w [list $w $top Listbox all]
    bind $w <Double-Button-1> [list tovPdmChoose $::tov(client) %W]
    place $f -in $top.s -relx 0.5 -rely 0.3 -anchor n
    raise $f
    tovPdmHighlight $w 0
}

# A key while runner c shows its list w: the arrows and the page keys
# move the highlight (the page keys to the first row then shown), Home and
# End to the first and last row, Return chooses the highlighted row
# ("nextoption" and its place in the list, from 0). Escape and the
# interrupt key go to the runner, which leaves the list (0); other keys
# stay in the list and do nothing.
proc tovPdmKey {c w keysym name} {
    switch -- $keysym {
        Up - Down {
            set i [expr {[$w index active] + ($keysym eq "Up" ? -1 : 1)}]
            tovPdmHighlight $w [expr {max(0, min($i, [$w size] - 1))}]
        }
        Prior - Next {
            $w yview scroll [expr {$keysym eq "Prior" ? -1 : 1}] pages
            tovPdmHighlight $w @0,0
        }
        Home {
            tovPdmHighlight $w 0
        }
        End {
            tovPdmHighlight $w end
        }
        Return - KP_Enter {
            tovPdmChoose $c $w
        }
        Escape {
            return 0
        }
        default {
            return [expr {$name ne "Control-c"}]
        }
    }
    return 1
}

# The row at index i of list w becomes the highlighted one, in view.
proc tovPdmHighlight {w i} {
    $w selection clear 0 end
    $w selection set $i
    $w activate $i
    $w see $i
}

# The highlighted row is chosen.
proc tovPdmChoose {c w} {
    set i [$w curselection]
    if {$i eq ""} {
        set i [$w index active]
    }
    tovAnswerFor $c "nextoption $i"
}

proc PdmDestroy {args} {
    destroy [tovTop].pdm
}

proc QueryCreate {name {y 0} {x 0} {text ""} {cursor 0} args} {
    set p [tovWin]
    if {$p eq ""} {
        return
    }
    set w $p.query
    destroy $w
    entry $w -font $::tov(font) -state readonly -readonlybackground lightyellow
    tovEntrySet $w $text
    tovPlace $w $y $x
}

proc QueryEdit {name {text ""} {cursor 0} args} {
    set p [tovWin]
    if {$p ne "" && [winfo exists $p.query]} {
        tovEntrySet $p.query $text
        $p.query icursor $cursor
    }
}

proc QueryDestroy {args} {
    set p [tovWin]
    if {$p ne ""} {
        destroy $p.query
    }
}

# --- reports ----------------------------------------------------------------------------

# A report sent to the front end: its rows go into a window of their own,
# which the user scrolls (scroll bars, the wheel, Prior/Next, Up/Down,
# Home/End) and closes (the Close button, Escape, the window manager); the
# runner does not wait for it. A page ends with a rule; a new report of the
# same runner replaces the window.
proc tovReportText {} {
    return .report$::tov(client).t
}

proc tovReportBegin {length top bottom left right args} {
    set w .report$::tov(client)
    destroy $w
    toplevel $w
    wm title $w "Report"
    wm protocol $w WM_DELETE_WINDOW [list destroy $w]
    frame $w.bar
    button $w.bar.close -text Close -command [list destroy $w]
    pack $w.bar.close -side right
    tovHold $w
    text $w.t -font $::tov(font) -width 80 -height 30 -wrap none -state disabled \
        -yscrollcommand [list $w.ys set] -xscrollcommand [list $w.xs set]
    $w.t tag configure rule -foreground gray60
    scrollbar $w.ys -orient vertical -command [list $w.t yview]
    scrollbar $w.xs -orient horizontal -command [list $w.t xview]
    grid $w.t $w.ys -sticky nsew
    grid $w.xs -sticky ew
    grid $w.bar - -sticky ew
    grid rowconfigure $w 0 -weight 1
    grid columnconfigure $w 0 -weight 1
    # The window takes no focus from the runner's own; once the user gives
    # it the focus, these keys scroll and Escape closes it.
    foreach {key how} {Prior {scroll -1 pages} Next {scroll 1 pages} Up {scroll -1 units}
        Down {scroll 1 units} Home {moveto 0} End {moveto 1}} {
        bind $w <$key> [list $w.t yview {*}$how]
    }
    bind $w <Escape> [list destroy $w]
}

proc tovReportAppend {text args} {
    set t [tovReportText]
    if {[winfo exists $t]} {
        $t configure -state normal
        $t insert end $text {*}$args
        $t configure -state disabled
    }
}

proc tovReportPageBegin {page args} {
}

proc tovReportRow {line {text ""} args} {
    tovReportAppend "$text\n"
}

proc tovReportPageEnd {page args} {
    tovReportAppend "[string repeat - 80]\n" rule
}

proc tovReportEnd {args} {
    set t [tovReportText]
    if {[winfo exists $t]} {
        $t yview moveto 0
    }
}

# --- test support ----------------------------------------------------------------------------

# Writes the widget tree of every runner into the file path: one line per
# widget, indented by depth, with its class, its cell position and size
# (line, column, lines, columns) and its text. With geometry set, every
# shown widget also has its place on the screen in pixels (xy=x,y,width,
# height), a button its state and relief, a field whether it has the focus
# and its background, a list its first row shown and that row's box, and a
# runner's toplevel the field the front end edits itself.
proc tovDumpTree {path {geometry 0}} {
    update idletasks
    set f [open $path w]
    fconfigure $f -encoding iso8859-1
    foreach top [lsort [winfo children .]] {
        tovDumpWidget $f $top 0 $geometry
    }
    close $f
}

proc tovDumpWidget {f w depth geometry} {
    set class [winfo class $w]
    set line "[string repeat {  } $depth][winfo name $w] $class"
    if {[info exists ::tovGeom($w)]} {
        append line " at=[join $::tovGeom($w) ,]"
    }
    if {$class in {Label Button}} {
        append line " text=[list [$w cget -text]] fg=[$w cget -foreground]"
    } elseif {$class eq "Entry"} {
        append line " value=[list [$w get]]"
        if {[info exists ::tov($w,current)]} {
            append line " current=$::tov($w,current)"
        }
        append line " cursor=[$w index insert]"
    } elseif {$class eq "Listbox"} {
        append line " rows=[list [$w get 0 end]] selected=[list [$w curselection]]"
    } elseif {$class eq "Scrollbar"} {
        append line " shows=[join [$w get] ,]"
    } elseif {$class eq "Toplevel"} {
        append line " title=[list [wm title $w]]"
    } elseif {$class eq "Frame" && [info exists ::tov($w,active)]} {
        append line " waits=$::tov($w,active)"
    }
    if {$geometry && [winfo viewable $w]} {
        append line " xy=[winfo rootx $w],[winfo rooty $w],[winfo width $w],[winfo height $w]"
        if {$class eq "Button"} {
            append line " state=[$w cget -state] relief=[$w cget -relief]"
        } elseif {$class eq "Entry"} {
            append line " focus=[expr {[focus -displayof $w] eq $w}] bg=[$w cget -background]"
        } elseif {$class eq "Listbox" && [$w size] > 0} {
            append line " top=[$w nearest 0] row=[join [$w bbox [$w nearest 0]] ,]"
        } elseif {$class eq "Toplevel" && [regexp {^\.c(.+)$} $w -> c]} {
            set edits [tovLocalField $c]
            append line " edits=[list [expr {$edits eq "" ? "" : [winfo name $edits]}]]"
        }
    }
    puts $f $line
    foreach child [winfo children $w] {
        tovDumpWidget $f $child [expr {$depth + 1}] $geometry
    }
}

# --- reading the runner's lines --------------------------------------------------------

# Every line that arrives is one whole command (the daemon relays whole
# lines, and a runner sends each command, also each command of a script
# it sends, as one line). A line that is not a complete command, or whose
# command fails, is answered with "error" and a short text to the runner
# that sent it, and the next line is read: an unbalanced brace or quote
# from one runner never holds back the lines of the others.
proc tovReadLine {} {
    set in $::tov(in)
    if {[gets $in line] < 0} {
        if {[eof $in]} {
            # The runner on the standard streams has ended: what it left
            # for the user to read stays until it is closed.
            if {!$::tov(daemon) && [tovHeldCount] > 0} {
                fileevent $in readable {}
                set ::tov(inputEnded) 1
                return
            }
            exit 0
        }
        return
    }
    set line $::tov(partial)$line
    set ::tov(partial) ""
    tovEval $line
}

proc tovEval {line} {
    if {![info complete $line]} {
        set message "incomplete command"
    } elseif {[catch {uplevel #0 $line} message]} {
        regsub -all {[\r\n]+} $message " " message
    } else {
        return
    }
    puts stderr "quant.tcl: $message: [string range $line 0 79]"
    answer "error [string range $message 0 119]"
}

# The lines are read here, not by wish's own reader of its standard input
# (run under the daemon, which sends "source" of this file to wish): that
# one waits for the rest of an unfinished command whatever the daemon
# relays after it. The standard input is opened anew, the bytes that
# wish's reader has already taken from the pipe are read first, and then
# the old channel is closed, so that wish's reader does not come back
# after this file; a harmless channel takes the standard slot. Run as
# "wish quant.tcl", wish has no reader of its own.
proc tovTakeInput {} {
    if {[info exists ::tov(in)]} {
        return
    }
    set ::tov(partial) ""
    if {[info script] ne "" && [file normalize $::argv0] eq [file normalize [info script]]} {
        set ::tov(in) stdin
    } else {
        set in [open /dev/stdin r]
        fconfigure stdin -blocking 0
        set early [read stdin]
        close stdin
        set ::tov(null) [open /dev/null r]
        set ::tov(in) $in
        # Whole lines now, in order; the start of an unfinished one waits
        # for its rest.
        set lines [split $early "\n"]
        set ::tov(partial) [lindex $lines end]
        foreach line [lrange $lines 0 end-1] {
            tovEval $line
        }
        # Under the daemon: it learns that this front end tells the
        # windows it keeps for the user (connection 0: no runner's end is
        # claimed, runners may be connected already).
        puts stdout "DAEMON_HOLD 0 0"
        flush stdout
    }
    fconfigure $::tov(in) -encoding iso8859-1 -translation lf -blocking 1
    fileevent $::tov(in) readable tovReadLine
}

tovTakeInput
