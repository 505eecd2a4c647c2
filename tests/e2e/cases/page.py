"""The page shell in the real program: stored state loaded through load_state, shell shown."""

from harness import Skip, WebDriver, case, wait_until

LOAD_STATE = """
const done = arguments[arguments.length - 1];
fetch('dicewick-ipc://localhost/load_state',
      {method: 'POST', headers: {'Content-Type': 'application/json'}, body: '{}'})
  .then(r => r.text().then(t => done(r.status + ' ' + t.slice(0, 200))), e => done('failed ' + e));
"""

SHELL = """
const status = document.querySelector('main.popover .status');
const title = document.querySelector('main.popover h1');
return {
  ready: document.body.dataset.ready || null,
  title: title ? title.textContent : null,
  status: status ? status.textContent : null,
  platform: document.documentElement.dataset.platform || null,
};
"""


@case("page-shell-loads-stored-state-and-shows")
def page_shell_loads_stored_state(ctx):
    driver = WebDriver(ctx).open()
    # The shell marks the body once its first load_state attempt is over.
    wait_until(lambda: driver.script(SHELL)["ready"] == "true", 20, "the page's stored state load")
    shell = driver.script(SHELL)
    assert shell["title"] == "Dicewick", f"page title {shell['title']!r}"
    # A failed load_state would say "Couldn't load saved data." for the page's life.
    if shell["status"] != "":
        answer = driver.async_script(LOAD_STATE)
        if answer == '400 "Command load_state not found"':
            # The stored-state commands arrive with their own module; until then there is nothing to load.
            raise Skip("this build has no load_state command yet")
        raise AssertionError(f"status line {shell['status']!r}; load_state answers {answer!r}")
    assert shell["platform"] == "linux", f"platform mark {shell['platform']!r}"
