// A minimal org.freedesktop.login1 for a headless GNOME Shell in tests, on the bus named by
// DBUS_SYSTEM_BUS_ADDRESS: one active graphical session of the user UID (the first argument),
// what the shell asks at start (GetSession, GetSessionByPID, GetUser, ListSessions, Inhibit,
// CanSuspend and friends, the PrepareForSleep signal) and nothing more. Run with gjs; prints
// "ready" once it owns the name.
const { Gio, GLib } = imports.gi;

const uid = parseInt(ARGV[0] || '0', 10);
const sessionPath = '/org/freedesktop/login1/session/velmora';
const userPath = `/org/freedesktop/login1/user/_${uid}`;
const seatPath = '/org/freedesktop/login1/seat/seat0';

const managerXml = `<node><interface name="org.freedesktop.login1.Manager">
  <method name="GetSession"><arg type="s" direction="in"/><arg type="o" direction="out"/></method>
  <method name="GetSessionByPID"><arg type="u" direction="in"/><arg type="o" direction="out"/></method>
  <method name="GetUser"><arg type="u" direction="in"/><arg type="o" direction="out"/></method>
  <method name="ListSessions"><arg type="a(susso)" direction="out"/></method>
  <method name="Inhibit"><arg type="s" direction="in"/><arg type="s" direction="in"/>
    <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="h" direction="out"/></method>
  <method name="CanSuspend"><arg type="s" direction="out"/></method>
  <method name="CanHibernate"><arg type="s" direction="out"/></method>
  <method name="CanHybridSleep"><arg type="s" direction="out"/></method>
  <method name="CanSuspendThenHibernate"><arg type="s" direction="out"/></method>
  <method name="CanPowerOff"><arg type="s" direction="out"/></method>
  <method name="CanReboot"><arg type="s" direction="out"/></method>
  <method name="CanRebootToBootLoaderMenu"><arg type="s" direction="out"/></method>
  <signal name="PrepareForSleep"><arg type="b"/></signal>
  <signal name="PrepareForShutdown"><arg type="b"/></signal>
</interface></node>`;

const sessionXml = `<node><interface name="org.freedesktop.login1.Session">
  <property name="Id" type="s" access="read"/>
  <property name="Active" type="b" access="read"/>
  <property name="Remote" type="b" access="read"/>
  <property name="LockedHint" type="b" access="read"/>
  <property name="Type" type="s" access="read"/>
  <property name="Class" type="s" access="read"/>
  <property name="State" type="s" access="read"/>
  <property name="Seat" type="(so)" access="read"/>
  <property name="User" type="(uo)" access="read"/>
  <method name="SetLockedHint"><arg type="b" direction="in"/></method>
  <method name="Activate"/>
  <signal name="Lock"/>
  <signal name="Unlock"/>
</interface></node>`;

const userXml = `<node><interface name="org.freedesktop.login1.User">
  <property name="Display" type="(so)" access="read"/>
  <property name="Sessions" type="a(so)" access="read"/>
  <property name="State" type="s" access="read"/>
</interface></node>`;

// Inhibitor locks are file descriptors; /dev/null stands in, held open here.
const nullStreams = [];

const manager = {
    GetSession: () => sessionPath,
    GetSessionByPID: () => sessionPath,
    GetUser: () => userPath,
    ListSessions: () => [['velmora', uid, 'velmora-session', 'seat0', sessionPath]],
    InhibitAsync(params, invocation) {
        const stream = Gio.File.new_for_path('/dev/null').read(null);
        nullStreams.push(stream);
        const fds = Gio.UnixFDList.new();
        const index = fds.append(stream.get_fd());
        invocation.return_value_with_unix_fd_list(new GLib.Variant('(h)', [index]), fds);
    },
    CanSuspend: () => 'na',
    CanHibernate: () => 'na',
    CanHybridSleep: () => 'na',
    CanSuspendThenHibernate: () => 'na',
    CanPowerOff: () => 'na',
    CanReboot: () => 'na',
    CanRebootToBootLoaderMenu: () => 'na',
};

const session = {
    Id: 'velmora',
    Active: true,
    Remote: false,
    LockedHint: false,
    Type: 'wayland',
    Class: 'user',
    State: 'active',
    Seat: ['seat0', seatPath],
    User: [uid, userPath],
    SetLockedHint() {},
    Activate() {},
};

const user = {
    Display: ['velmora', sessionPath],
    Sessions: [['velmora', sessionPath]],
    State: 'active',
};

const exported = [];
const loop = new GLib.MainLoop(null, false);
const address = GLib.getenv('DBUS_SYSTEM_BUS_ADDRESS');
const bus = Gio.DBusConnection.new_for_address_sync(address,
    Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, null, null);
for (const [xml, object, path] of [[managerXml, manager, '/org/freedesktop/login1'],
    [sessionXml, session, sessionPath], [userXml, user, userPath]]) {
    const wrapped = Gio.DBusExportedObject.wrapJSObject(xml, object);
    wrapped.export(bus, path);
    exported.push(wrapped);
}
Gio.bus_own_name_on_connection(bus, 'org.freedesktop.login1', Gio.BusNameOwnerFlags.NONE,
    () => print('ready'), () => loop.quit());
bus.connect('closed', () => loop.quit());
loop.run();
