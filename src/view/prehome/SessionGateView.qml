import QtQuick
import Corvane

// Between the update check and the home screen: restores and validates the stored
// session, then shows the form, onboarding, profile selection or home it calls for. Every
// change of route or key builds a fresh screen.
FocusScope {
    id: gate
    objectName: "sessionGateView"

    property Navigator navigator

    readonly property alias gateState: gateState
    readonly property string routeKey: gateState.routeKey
    // The home screen sits inside the optional-update notice host.
    readonly property Item currentScreen: front.item && front.item.objectName === "versionUpdateOptionalNoticeHost"
                                          ? front.item.child : front.item

    // Two slots: the shown screen, and one built ahead of a route the gate already knows it
    // will take once its pause ends, so the pause is not followed by the build and its frame.
    property Loader front: slotA
    readonly property Loader ahead: front === slotA ? slotB : slotA

    SessionGateViewState {
        id: gateState
        onRouteChanged: gate.rebuild()
        onUpcomingRouteChanged: gate.prepare()
    }

    function componentFor(route) {
        switch (route) {
        case SessionGateViewState.LoginForm: return loginScreen
        case SessionGateViewState.RegisterForm: return registerScreen
        case SessionGateViewState.Onboarding: return onboardingScreen
        case SessionGateViewState.OnboardingList: return onboardingListScreen
        case SessionGateViewState.Profiles: return profilesScreen
        case SessionGateViewState.Home: return homeScreen
        default: return statusScreen
        }
    }

    function prepare() {
        const upcoming = gateState.upcomingRoute
        if (upcoming === SessionGateViewState.Validation) {
            // Taken, or no longer expected.
            if (ahead.sourceComponent !== null)
                ahead.sourceComponent = null
            return
        }
        ahead.sourceComponent = componentFor(upcoming)
    }

    function rebuild() {
        const next = componentFor(gateState.route)
        if (ahead.sourceComponent === next && next !== statusScreen) {
            // Built ahead while the pause ran (completed now if it is not yet): shown as it is.
            const previous = front
            front = ahead
            previous.sourceComponent = null
            front.focus = true
            if (front.item && (gate.activeFocus || gate.focus))
                front.item.forceActiveFocus()
            return
        }
        ahead.sourceComponent = null
        front.sourceComponent = null
        front.sourceComponent = next
    }

    // The slot ahead builds its screen unseen, then, once built, lies drawn beneath the shown
    // one (covered by its opaque backdrop), so the screen has had its first frame when its
    // turn comes; it takes no input (nor focus) until then.
    component GateSlot: Loader {
        property bool builtAhead: false
        // Whether a screen shown in this slot takes the focus as it is loaded.
        property bool takesFocus: false
        objectName: builtAhead ? "sessionGateAhead" : "sessionGateBody"
        anchors.fill: parent
        z: builtAhead ? 0 : 1
        visible: !builtAhead || status === Loader.Ready
        enabled: !builtAhead
        asynchronous: builtAhead
        onLoaded: {
            if (!builtAhead && takesFocus)
                item.forceActiveFocus()
        }
    }

    GateSlot {
        id: slotA
        builtAhead: gate.front !== slotA
        takesFocus: gate.activeFocus || gate.focus
        focus: true
    }

    GateSlot {
        id: slotB
        builtAhead: gate.front !== slotB
        takesFocus: gate.activeFocus || gate.focus
    }

    Component.onCompleted: {
        rebuild()
        gateState.start()
    }

    Component {
        id: statusScreen
        SessionValidationView {
            title: gateState.statusTitle
            message: gateState.statusMessage
            tone: gateState.statusTone
            showActions: gateState.restored && gateState.step === SessionGateViewState.Error
            onRetry: () => gateState.retry()
            onLogout: () => gateState.clearSession(SessionGateViewState.Login)
        }
    }

    Component {
        id: loginScreen
        LoginView {
            navigator: gate.navigator
            notice: gateState.loginNotice
            onSessionAccepted: (session) => gateState.acceptSession(session)
            onShowRegister: () => { gateState.mode = SessionGateViewState.Register }
        }
    }

    Component {
        id: registerScreen
        RegisterView {
            navigator: gate.navigator
            onSessionAccepted: (session) => gateState.acceptSession(session)
            onShowLogin: () => { gateState.mode = SessionGateViewState.Login }
        }
    }

    // The gate decides where a finished flow's session goes, and shows its sign-in form
    // after the flow's logout.
    Component {
        id: onboardingScreen
        OnboardingFlowView {
            navigator: gate.navigator
            session: gateState.session
            startAtList: false
            onSessionAccepted: (session) => gateState.acceptSession(session)
            onSessionCleared: (mode) => gateState.clearSession(
                mode === "register" ? SessionGateViewState.Register : SessionGateViewState.Login)
        }
    }

    Component {
        id: onboardingListScreen
        OnboardingFlowView {
            navigator: gate.navigator
            session: gateState.session
            startAtList: true
            onSessionAccepted: (session) => gateState.acceptSession(session)
            onSessionCleared: (mode) => gateState.clearSession(
                mode === "register" ? SessionGateViewState.Register : SessionGateViewState.Login)
        }
    }

    Component {
        id: profilesScreen
        ProfileSelectionView {
            navigator: gate.navigator
            session: gateState.session
            onSessionAccepted: (session) => gateState.acceptSession(session)
        }
    }

    Component {
        id: homeScreen
        VersionUpdateOptionalNoticeHost {
            HomeView {
                anchors.fill: parent
                focus: true
                navigator: gate.navigator
                session: gateState.session
            }
        }
    }
}
