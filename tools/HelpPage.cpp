// The help page, kept here as text and written out by the generator: plain HTML and CSS, no
// scripts, no pictures, nothing fetched from elsewhere.

#include "HelpPage.h"

#include <QFile>

#include <stdexcept>

namespace mirvelo::tools {
namespace {

const char* const PAGE = R"HTML(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Yarvel: instructions for grown-ups</title>
<style>
  body {
    margin: 0;
    background: #d9dd75;
    color: #2b2b1f;
    font-family: "DejaVu Sans", Verdana, Arial, sans-serif;
    font-size: 17px;
    line-height: 1.55;
  }
  main {
    max-width: 46em;
    margin: 2em auto;
    padding: 1.5em 2.2em 2em;
    background: #fffdf0;
    border: 1px solid #c8c478;
    border-radius: 14px;
  }
  h1 { font-size: 2.1em; margin: 0 0 0.2em; color: #3d5a9c; }
  h2 { font-size: 1.25em; margin: 1.6em 0 0.4em; color: #8a4b12; }
  p.lead { font-size: 1.1em; margin-top: 0; }
  dl.courses dt { font-weight: bold; margin-top: 0.6em; }
  dl.courses dd { margin-left: 1.5em; }
  table.keys { border-collapse: collapse; margin: 0.4em 0; }
  table.keys th, table.keys td { text-align: left; padding: 0.3em 0.9em 0.3em 0; vertical-align: top; }
  kbd {
    display: inline-block;
    min-width: 1.4em;
    padding: 0.05em 0.45em;
    border: 1px solid #9a9670;
    border-bottom-width: 3px;
    border-radius: 5px;
    background: #ffffff;
    font-family: inherit;
    font-size: 0.92em;
    text-align: center;
  }
  .note { color: #5b5a45; font-size: 0.95em; }
</style>
</head>
<body>
<main>
<h1>Yarvel</h1>
<p class="lead">A colouring game for small children, played with nothing but the mouse.
This page is for the grown-up who sets it up.</p>

<h2>What the child does</h2>
<p>The child only moves the mouse. The mouse pointer is hidden; a butterfly takes its place and
follows the mouse wherever it goes. The screen is covered with grey pictures &ndash; a sun, a
ladybird, a fish or a flower &ndash; and every grey picture the butterfly flies over turns
coloured. No clicking, no reading and no aiming are needed, and nothing can go wrong.</p>
<p>At the start of each level the butterfly flies in from the edge of the screen and colours the
first picture by itself, to show how it works. When every picture of a board is coloured, the
board bursts into many coloured copies scattered over it, and when all the boards of the level are
done a short happy tune plays.</p>

<h2>The title menu</h2>
<p>The game opens full-screen with a small title menu in the middle. Choose one of the three
courses to start playing. <em>Instructions (read first)</em> opens this page, <em>Visit site</em>
opens the game's web site in your browser, and <em>Exit</em> ends the game.</p>

<h2>The three courses</h2>
<p>Each course is a cycle of four levels; after the fourth level it begins again with the first.</p>
<dl class="courses">
  <dt>Zennet bed</dt>
  <dd>One framed board in the middle of the screen, tiled with one picture. The smallest board:
  a good first game for a child still learning to move the mouse.</dd>
  <dt>Zennet field</dt>
  <dd>One large board over most of the screen, with the pictures of one kind scattered loosely
  over it.</dd>
  <dt>Zennet glade</dt>
  <dd>Four boards, one in each quarter of the screen, each with a different picture and a colour
  of its own. Each board bursts into its copies as soon as it is finished.</dd>
</dl>

<h2>Keys</h2>
<p>The keys are for you; the child needs none of them.</p>
<table class="keys">
  <tr><th><kbd>Esc</kbd></th>
      <td>Back to the title menu (the music pauses and the level waits behind the menu). In the
      title menu, <kbd>Esc</kbd> closes the menu again.</td></tr>
  <tr><th><kbd>Alt</kbd>+<kbd>F4</kbd></th>
      <td>Quit the game at once.</td></tr>
  <tr><th>any key</th>
      <td>Once a level is finished (every board has burst into its copies): start the next
      level.</td></tr>
  <tr><th><kbd>Backspace</kbd></th>
      <td>Once a level is finished: show the previous level's finished picture; press it again
      to come back.</td></tr>
</table>
<p class="note">Keys pressed while a level is still being coloured do nothing, apart from
<kbd>Esc</kbd> and <kbd>Alt</kbd>+<kbd>F4</kbd>, so a child who bangs on the keyboard cannot
skip a level by accident.</p>

<h2>Music</h2>
<p>Every level starts a gentle tune (there are four, taken in turn), and it repeats for as long as
the level is played. The music plays while the mouse pointer is on a board. On the Zennet field
and the Zennet glade that is all the time; on the Zennet bed the music pauses when the butterfly
leaves the framed board and goes on when it comes back, so the music tells the child where the
pictures are. When the last board of a level is finished, a short happy tune plays, again and
again until you start the next level. <kbd>Esc</kbd> pauses the music while the title menu is
open. Set the computer's volume as you like; the game has no volume control of its own.</p>

<h2>Good to know</h2>
<ul>
  <li>The game covers the whole screen, all monitors together, and hides the mouse pointer while
  the child plays.</li>
  <li>It keeps nothing: no scores, no settings, no files. Every start is a fresh start.</li>
  <li>It shows no messages, no advertising and asks for no network connection.</li>
  <li>The music files lie in the <code>music</code> folder and this page in the
  <code>help</code> folder, next to the program. Without them the game still runs, silently.</li>
</ul>
</main>
</body>
</html>
)HTML";

} // namespace

void writeHelpPage(const QString& dir)
{
    QFile file(dir + "/zennets.html");
    const QByteArray text(PAGE);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
        throw std::runtime_error("cannot write " + file.fileName().toStdString());
}

} // namespace mirvelo::tools
